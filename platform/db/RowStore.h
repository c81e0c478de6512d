#pragma once

#include "Field.h"
#include "TextCodec.h"

#include <QByteArray>
#include <QVariant>

#include <cstring>
#include <memory>
#include <vector>

// Compact storage of one record: a single byte buffer holding a NULL bitmap,
// a fixed slot per field and the variable bytes (text, blobs) after them.
// Text is kept in the dataset's encoding and decoded only when read.
//
// Slots: 4 bytes for smallint/integer/date/time, 8 for largeint/BCD/float/
// timestamp (date + time), 1 for boolean, and for strings, memos and blobs
// the end offset (4 bytes) of their bytes: they start where the previous
// such field's end (the first one after the slots), so a NULL one still
// holds its end.
//
// A memo or blob may be held as a reference instead of its value (the
// engine's blob id, read when the value is asked for): its end then carries
// the Deferred bit and its bytes are the reference. Only the dataset that
// stored such a row can read it (TDataSet resolves it); Decode throws.
class RowLayout {
public:
    void Build(const std::vector<TFieldDef>& defs);
    int FieldCount() const { return static_cast<int>(m_offsets.size()); }
    int NullBytes() const { return m_nullBytes; }
    int FixedSize() const { return m_fixedSize; }
    int Offset(int i) const { return m_offsets[static_cast<size_t>(i)]; }
    TFieldType Type(int i) const { return m_types[static_cast<size_t>(i)]; }
    static int SlotSize(TFieldType t);
    static bool IsVariable(TFieldType t) {
        return t == TFieldType::ftString || t == TFieldType::ftMemo || t == TFieldType::ftBlob;
    }

    static constexpr quint32 Deferred = 0x80000000u;
    // Writes the end of a variable field's bytes into its slot; rows are
    // limited to 2 GB.
    static void StoreEnd(char* slot, qsizetype end, bool deferred = false);
    // Where the bytes of variable field i of a row start, and how many.
    void Span(const char* row, int i, quint32& start, quint32& length) const;

    static bool IsNull(const char* row, int i) { return (row[i >> 3] >> (i & 7)) & 1; }
    static void SetNull(char* row, int i) { row[i >> 3] = static_cast<char>(row[i >> 3] | (1 << (i & 7))); }

    // Builds a row from canonical values (invalid QVariant = NULL).
    QByteArray Encode(const std::vector<QVariant>& values, TextEncoding enc) const;
    // Reads field i of a row into its canonical value; throws EDatabaseError
    // for a deferred value.
    QVariant Decode(const char* row, int i, TextEncoding enc) const;
    // Whether field i of a row holds a reference instead of its value, and the
    // reference's bytes.
    bool IsDeferred(const char* row, int i) const;
    QByteArray DeferredRef(const char* row, int i) const;

private:
    std::vector<int> m_offsets;
    std::vector<TFieldType> m_types;
    // Slot of the variable field before each variable one (-1: none).
    std::vector<int> m_previousEnd;
    int m_nullBytes = 0;
    int m_fixedSize = 0;
};

// The rows of a dataset, packed one after another in large blocks rather
// than allocated one by one (a row of a catalog is a few hundred bytes, and
// an allocation of its own would add a sixth). A replaced or removed row's
// bytes stay in their block until the store is cleared.
class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    int Count() const { return static_cast<int>(m_rows.size()); }
    bool Empty() const { return m_rows.empty(); }
    // Row i in [0, Count): its bytes, valid until the store is cleared.
    const char* Row(int i) const { return m_rows[static_cast<size_t>(i)]; }
    void Append(const QByteArray& row);
    void Insert(int pos, const QByteArray& row);
    void Replace(int pos, const QByteArray& row);
    void Remove(int pos);
    // Drops every row and gives the blocks back.
    void Clear();

private:
    const char* keep(const QByteArray& row);

    std::vector<const char*> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    qsizetype m_free = 0;   // bytes left in the last block
    char* m_next = nullptr;  // where they start
};

template <typename T>
inline T loadSlot(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
inline void storeSlot(char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
