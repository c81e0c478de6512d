#pragma once

#include "DataSet.h"

// An in-memory table (TMemoryData) with the dataset's field and state
// interface, for editors that keep their lines apart until they are saved.
// Fields are defined in code while the table is closed; closing it drops the
// rows.
class TMemoryData : public TDataSet {
    Q_OBJECT
public:
    explicit TMemoryData(QObject* parent = nullptr);

    // size: characters of a string field; scale: decimals of an ftBCD field.
    void AddFieldDef(const QString& name, TFieldType type, int size = 0, int scale = 0, bool required = false);
    void ClearFieldDefs();
    const std::vector<TFieldDef>& FieldDefs() const { return m_fieldDefs; }
    // Removes every row; the table stays open.
    void EmptyTable();
    // The text its rows hold (UTF-8 by default); set while it is closed, so
    // that lines bound for a catalog hold no more than it stores.
    using TDataSet::SetEncoding;

protected:
    void InternalOpen() override;
    void InternalClose() override {}

private:
    std::vector<TFieldDef> m_fieldDefs;
};
