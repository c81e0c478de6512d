#include "RowStore.h"

#include "FbApi.h"
#include "IBError.h"

int RowLayout::SlotSize(TFieldType t) {
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftDate:
    case TFieldType::ftTime: return 4;
    case TFieldType::ftBoolean: return 1;
    case TFieldType::ftUnknown: return 0;
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftBlob: return 4;
    default: return 8;
    }
}

void RowLayout::Build(const std::vector<TFieldDef>& defs) {
    m_offsets.clear();
    m_types.clear();
    m_previousEnd.clear();
    m_nullBytes = static_cast<int>((defs.size() + 7) / 8);
    int off = m_nullBytes;
    int previous = -1;
    for (const TFieldDef& d : defs) {
        m_offsets.push_back(off);
        m_types.push_back(d.DataType);
        m_previousEnd.push_back(previous);
        if (IsVariable(d.DataType)) previous = off;
        off += SlotSize(d.DataType);
    }
    m_fixedSize = off;
}

void RowLayout::StoreEnd(char* slot, qsizetype end, bool deferred) {
    if (end >= static_cast<qsizetype>(Deferred)) throw EDatabaseError(QStringLiteral("Row too large"));
    storeSlot<quint32>(slot, static_cast<quint32>(end) | (deferred ? Deferred : 0u));
}

void RowLayout::Span(const char* row, int i, quint32& start, quint32& length) const {
    const int previous = m_previousEnd[static_cast<size_t>(i)];
    start = previous < 0 ? static_cast<quint32>(m_fixedSize) : loadSlot<quint32>(row + previous) & ~Deferred;
    length = (loadSlot<quint32>(row + m_offsets[static_cast<size_t>(i)]) & ~Deferred) - start;
}

QByteArray RowLayout::Encode(const std::vector<QVariant>& values, TextEncoding enc) const {
    const int n = FieldCount();
    std::vector<QByteArray> var(static_cast<size_t>(n));
    qsizetype total = m_fixedSize;
    for (int i = 0; i < n; ++i) {
        const QVariant& v = values[static_cast<size_t>(i)];
        if (!v.isValid() || !IsVariable(m_types[static_cast<size_t>(i)])) continue;
        QByteArray& b = var[static_cast<size_t>(i)];
        b = m_types[static_cast<size_t>(i)] == TFieldType::ftBlob ? v.toByteArray()
                                                                 : encodeText(v.toString(), enc, QString());
        total += b.size();
    }
    QByteArray row(total, '\0');
    char* r = row.data();
    qsizetype tail = m_fixedSize;
    for (int i = 0; i < n; ++i) {
        const QVariant& v = values[static_cast<size_t>(i)];
        char* slot = r + m_offsets[static_cast<size_t>(i)];
        if (!v.isValid()) {
            SetNull(r, i);
            if (IsVariable(m_types[static_cast<size_t>(i)])) StoreEnd(slot, tail);
            continue;
        }
        switch (m_types[static_cast<size_t>(i)]) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger: storeSlot<qint32>(slot, v.toInt()); break;
        case TFieldType::ftLargeint:
        case TFieldType::ftBCD: storeSlot<qint64>(slot, v.toLongLong()); break;
        case TFieldType::ftFloat: storeSlot<double>(slot, v.toDouble()); break;
        case TFieldType::ftDate: storeSlot<qint32>(slot, fbapi::iscFromDate(v.toDate())); break;
        case TFieldType::ftTime: storeSlot<quint32>(slot, fbapi::iscFromTime(v.toTime())); break;
        case TFieldType::ftDateTime: {
            const QDateTime dt = v.toDateTime();
            storeSlot<qint32>(slot, fbapi::iscFromDate(dt.date()));
            storeSlot<quint32>(slot + 4, fbapi::iscFromTime(dt.time()));
            break;
        }
        case TFieldType::ftBoolean: *slot = v.toBool() ? 1 : 0; break;
        case TFieldType::ftString:
        case TFieldType::ftMemo:
        case TFieldType::ftBlob: {
            const QByteArray& b = var[static_cast<size_t>(i)];
            std::memcpy(r + tail, b.constData(), static_cast<size_t>(b.size()));
            tail += b.size();
            StoreEnd(slot, tail);
            break;
        }
        default: SetNull(r, i); break;
        }
    }
    return row;
}

bool RowLayout::IsDeferred(const QByteArray& row, int i) const {
    const char* r = row.constData();
    if (!IsVariable(m_types[static_cast<size_t>(i)]) || IsNull(r, i)) return false;
    return loadSlot<quint32>(r + m_offsets[static_cast<size_t>(i)]) & Deferred;
}

QByteArray RowLayout::DeferredRef(const QByteArray& row, int i) const {
    quint32 start, length;
    Span(row.constData(), i, start, length);
    return QByteArray(row.constData() + start, length);
}

QVariant RowLayout::Decode(const QByteArray& row, int i, TextEncoding enc) const {
    const char* r = row.constData();
    if (IsNull(r, i)) return QVariant();
    const char* slot = r + m_offsets[static_cast<size_t>(i)];
    if (IsVariable(m_types[static_cast<size_t>(i)]) && (loadSlot<quint32>(slot) & Deferred))
        throw EDatabaseError(QStringLiteral("The value of field %1 is held by its dataset").arg(i));
    switch (m_types[static_cast<size_t>(i)]) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return loadSlot<qint32>(slot);
    case TFieldType::ftLargeint:
    case TFieldType::ftBCD: return static_cast<qlonglong>(loadSlot<qint64>(slot));
    case TFieldType::ftFloat: return loadSlot<double>(slot);
    case TFieldType::ftDate: return fbapi::dateFromIsc(loadSlot<qint32>(slot));
    case TFieldType::ftTime: return fbapi::timeFromIsc(loadSlot<quint32>(slot));
    case TFieldType::ftDateTime:
        return QDateTime(fbapi::dateFromIsc(loadSlot<qint32>(slot)), fbapi::timeFromIsc(loadSlot<quint32>(slot + 4)));
    case TFieldType::ftBoolean: return *slot != 0;
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftBlob: {
        quint32 start, length;
        Span(r, i, start, length);
        if (m_types[static_cast<size_t>(i)] == TFieldType::ftBlob) return QByteArray(r + start, length);
        return decodeText(r + start, length, enc);
    }
    default: return QVariant();
    }
}

std::vector<QVariant> RowLayout::DecodeAll(const QByteArray& row, TextEncoding enc) const {
    std::vector<QVariant> out;
    out.reserve(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i) out.push_back(Decode(row, i, enc));
    return out;
}
