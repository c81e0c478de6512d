/*
 * Packs one record into a single byte array, reads its fields back, and keeps many such arrays in
 * large shared blocks. RowLayout::Build derives from the field definitions the NULL bitmap size,
 * each field's slot offset and, for text and blob fields, the slot of the variable field before
 * it. Encode, Decode and Span use these to find values, with variable bytes located by two end
 * offsets. RowStore copies each encoded row into a block and keeps only a pointer to it.
 */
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
    // Example: fields Integer, String, Boolean, Memo give 1 NULL byte, offsets 1, 5, 9, 10, a
    // fixed size of 14, and previous-end slots -1 for the String and 5 for the Memo.
    m_nullBytes = static_cast<int>((defs.size() + 7) / 8);
    int off = m_nullBytes;
    int previous = -1;
    for (const TFieldDef& d : defs) {
        m_offsets.push_back(off);
        m_types.push_back(d.DataType);
        m_previousEnd.push_back(previous);
        // previous changes only after the push, so each field records the variable slot before it,
        // not its own.
        if (IsVariable(d.DataType)) previous = off;
        off += SlotSize(d.DataType);
    }
    m_fixedSize = off;
}

void RowLayout::StoreEnd(char* slot, qsizetype end, bool deferred) {
    // The top bit is the Deferred flag, so an end of 2^31 or more could not be told apart from a
    // flagged one.
    if (end >= static_cast<qsizetype>(Deferred)) throw EDatabaseError(QStringLiteral("Row too large"));
    storeSlot<quint32>(slot, static_cast<quint32>(end) | (deferred ? Deferred : 0u));
}

void RowLayout::Span(const char* row, int i, quint32& start, quint32& length) const {
    const int previous = m_previousEnd[static_cast<size_t>(i)];
    // The first variable field starts right after the slots, each later one where the previous one
    // ended, with the flag masked off. Example: in the layout above with "abc" in the String, its
    // slot holds 17, so it spans 14 to 17 and the Memo starts at 17.
    start = previous < 0 ? static_cast<quint32>(m_fixedSize) : loadSlot<quint32>(row + previous) & ~Deferred;
    length = (loadSlot<quint32>(row + m_offsets[static_cast<size_t>(i)]) & ~Deferred) - start;
}

QByteArray RowLayout::Encode(const std::vector<QVariant>& values, TextEncoding enc) const {
    const int n = FieldCount();
    std::vector<QByteArray> var(static_cast<size_t>(n));
    // First pass: text and blobs are encoded up front to learn the full size, so the row is
    // allocated once, zero-filled so that every NULL bit starts clear.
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
            // A NULL variable field still stores the current end, so it spans zero bytes and the
            // next field's start stays right.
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

bool RowLayout::IsDeferred(const char* r, int i) const {
    if (!IsVariable(m_types[static_cast<size_t>(i)]) || IsNull(r, i)) return false;
    return loadSlot<quint32>(r + m_offsets[static_cast<size_t>(i)]) & Deferred;
}

QByteArray RowLayout::DeferredRef(const char* row, int i) const {
    quint32 start, length;
    Span(row, i, start, length);
    // The span's bytes are the reference itself; Span has already masked the flag off both ends.
    return QByteArray(row + start, length);
}

QVariant RowLayout::Decode(const char* r, int i, TextEncoding enc) const {
    if (IsNull(r, i)) return QVariant();
    const char* slot = r + m_offsets[static_cast<size_t>(i)];
    // A deferred field's bytes are a reference, not the value, so they are refused rather than
    // decoded as text.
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

const char* RowStore::keep(const QByteArray& row) {
    constexpr qsizetype blockSize = 1024 * 1024;
    const qsizetype n = row.size();
    // An empty row needs no storage and points at an empty string literal.
    if (n == 0) return "";
    // Rows above a quarter block, 256 KiB, bypass the shared blocks and leave m_next and m_free
    // untouched.
    if (n > blockSize / 4) {
        // A large row gets a block of its own; the current block goes on.
        m_blocks.emplace_back(new char[static_cast<size_t>(n)]);
        std::memcpy(m_blocks.back().get(), row.constData(), static_cast<size_t>(n));
        return m_blocks.back().get();
    }
    // A row that does not fit opens a fresh block, and the old block's leftover bytes go unused.
    // Example: with 100 bytes free, a 300-byte row starts a new block and those 100 stay empty.
    if (n > m_free) {
        m_blocks.emplace_back(new char[static_cast<size_t>(blockSize)]);
        m_next = m_blocks.back().get();
        m_free = blockSize;
    }
    char* at = m_next;
    std::memcpy(at, row.constData(), static_cast<size_t>(n));
    m_next += n;
    m_free -= n;
    return at;
}

void RowStore::Append(const QByteArray& row) { m_rows.push_back(keep(row)); }

void RowStore::Insert(int pos, const QByteArray& row) {
    const char* at = keep(row);
    // pos must lie in [0, Count()]; later rows shift up by one.
    m_rows.insert(m_rows.begin() + pos, at);
}

void RowStore::Replace(int pos, const QByteArray& row) { m_rows[static_cast<size_t>(pos)] = keep(row); }

void RowStore::Remove(int pos) { m_rows.erase(m_rows.begin() + pos); }

void RowStore::Clear() {
    m_rows.clear();
    // Dropping the blocks invalidates every pointer Row handed out; shrink_to_fit returns the
    // pointer array's memory as well.
    m_rows.shrink_to_fit();
    m_blocks.clear();
    m_free = 0;
    m_next = nullptr;
}
