/*
 * Keeps field definitions in a list that may change only while the table is closed, hands that
 * list to the dataset when it opens, and empties an open table row by row.
 */
#include "MemoryData.h"

#include "IBError.h"

TMemoryData::TMemoryData(QObject* parent) : TDataSet(parent) { SetEncoding(TextEncoding::Utf8); }

void TMemoryData::AddFieldDef(const QString& name, TFieldType type, int size, int scale, bool required) {
    if (Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    TFieldDef d;
    d.Name = name;
    d.DataType = type;
    d.Size = size;
    d.Scale = scale;
    d.Required = required;
    m_fieldDefs.push_back(d);
}

void TMemoryData::ClearFieldDefs() {
    if (Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_fieldDefs.clear();
}

void TMemoryData::InternalOpen() {
    if (m_fieldDefs.empty()) throw EDatabaseError(QStringLiteral("No fields defined"));
    SetFieldDefs(m_fieldDefs);
}

void TMemoryData::EmptyTable() {
    CheckActive();
    Cancel();
    const TDisabledControls quiet(*this);
    // Each round deletes whatever row is first, so the loop ends only once IsEmpty reports no rows
    // left; controls stay quiet meanwhile.
    while (!IsEmpty()) {
        First();
        Delete();
    }
}
