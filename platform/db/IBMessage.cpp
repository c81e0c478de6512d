/*
 * Translates between Qt values and the fixed-layout messages of the Firebird OO API. BuildInput
 * turns a statement's parameter values into new input metadata and a buffer. It rewrites each
 * marker's type to match the value it carries, and writes text meant for blob markers into new
 * blobs first. On the output side, DescribeColumns turns output metadata into Column records, and
 * FieldDefOf turns those into field definitions. ReadValue or PackRow then read a fetched message
 * through the offsets those records hold. Blobs are read and written in 32768-byte segments within
 * the given attachment and transaction, and ReadBlob reads one later from the 8-byte id that
 * PackRow kept.
 */
#include "IBMessage.h"

#include "IBDatabase.h"
#include "IBError.h"

#include <ibase.h>

#include <cstring>

using namespace fbapi;

namespace ibmsg {

// Reads a whole blob into memory. The id is copied because openBlob takes a writable pointer. Each
// getSegment fills at most 32768 bytes. RESULT_SEGMENT means the segment was longer than the
// buffer and the rest comes on the next call, so both it and RESULT_OK append what was got.
// RESULT_NO_DATA ends the loop, and any other code throws through st.check().
static QByteArray readBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const ISC_QUAD* id) {
    Status st;
    ISC_QUAD blobId = *id;
    Ref<Firebird::IBlob> blob(att->openBlob(&st, tra, &blobId, 0, nullptr));
    st.check();
    QByteArray out;
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
        if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT) {
            out.append(chunk, static_cast<qsizetype>(got));
            continue;
        }
        if (rc == Firebird::IStatus::RESULT_NO_DATA) break;
        st.check();
        break;
    }
    blob->close(&st);
    st.check();
    blob.take();  // close released it
    return out;
}

// The reference must be exactly the bytes of one ISC_QUAD. They are copied into an aligned local,
// since the QByteArray's storage gives no alignment for that struct.
QByteArray ReadBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QByteArray& ref) {
    if (ref.size() != static_cast<qsizetype>(sizeof(ISC_QUAD)))
        throw EDatabaseError(QStringLiteral("Invalid blob reference"));
    ISC_QUAD id;
    std::memcpy(&id, ref.constData(), sizeof id);
    return readBlob(att, tra, &id);
}

// Creates a blob in transaction tra and fills it in 32768-byte segments; for example, 70000 bytes
// go as 32768, 32768 and 4464. Empty data writes no segment and gives an empty blob. The engine
// fills id at creation, and that id is what the message later carries.
static ISC_QUAD writeBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QByteArray& data) {
    Status st;
    ISC_QUAD id;
    Ref<Firebird::IBlob> blob(att->createBlob(&st, tra, &id, 0, nullptr));
    st.check();
    for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
        const qsizetype n = std::min<qsizetype>(32768, data.size() - pos);
        blob->putSegment(&st, static_cast<unsigned>(n), data.constData() + pos);
        st.check();
    }
    blob->close(&st);
    st.check();
    blob.take();
    return id;
}

// Only a BCD field with a value becomes a scaled bind, carrying the field's Scale so the integer
// reads as value / 10^Scale. A null BCD and every other type are bound as they are.
BindValue BindFromField(const TFieldDef& def, const QVariant& canonical) {
    if (def.DataType == TFieldType::ftBCD && canonical.isValid())
        return BindValue{canonical, def.Scale, true};
    return BindValue{canonical, 0, false};
}

// The engine's metadata builder keeps the described length and scale when
// only the type changes; a double sent for a NUMERIC(9,4) marker would then
// get the 4 bytes of the integer it replaces and overwrite the next value.
static void setFixed(Firebird::IMetadataBuilder* b, Status& st, unsigned i, unsigned type, unsigned length)
{
    // An odd type code marks the item nullable, so the engine reads its null flag.
    b->setType(&st, i, type | 1);
    b->setLength(&st, i, length);
    b->setScale(&st, i, 0);
}

// Works in three passes over the markers. First, text is reinterpreted by the described type.
// Second, each item's type, length and character set are chosen from its value. Third, after the
// builder yields the final metadata, the values are written at its offsets. With zero markers, out
// keeps no metadata and an empty buffer, so out.data() gives nullptr. Blobs for values sent to
// blob markers are created in tra before the message exists.
void BuildInput(TIBDatabase& db, Firebird::ITransaction* tra, Firebird::IMessageMetadata* described,
                const std::vector<BindValue>& values, const QStringList& names, InputMessage& out) {
    Status st;
    const unsigned count = described->getCount(&st);
    st.check();
    // Each marker needs exactly one value, in marker order; a mismatch throws before anything is
    // built.
    if (count != values.size())
        throw EDatabaseError(QStringLiteral("Parameter count mismatch (%1 markers, %2 values)")
                                 .arg(count).arg(values.size()));
    out.meta.reset();
    out.buffer.clear();
    if (count == 0) return;
    Ref<Firebird::IMetadataBuilder> b(described->getBuilder(&st));
    st.check();
    const TextEncoding enc = db.Encoding();
    std::vector<QByteArray> bytes(count);
    std::vector<ISC_QUAD> blobIds(count);
    Firebird::IAttachment* att = db.Handle();
    // Text for a number or a date is read here as the program writes it
    // ("12,5", "dd/mm/yyyy"); the engine would read dates month first.
    std::vector<BindValue> converted(values.begin(), values.end());
    // Only unscaled strings are touched; a float or date string that does not parse stays text for
    // the engine to convert.
    for (unsigned i = 0; i < count; ++i) {
        BindValue& bv = converted[i];
        if (bv.IsScaled || bv.Value.typeId() != QMetaType::QString) continue;
        const unsigned dtype = described->getType(&st, i) & ~1u;
        const int dscale = described->getScale(&st, i);
        st.check();
        const QString text = bv.Value.toString().trimmed();
        // A scaled integer marker takes the text as an exact number at the marker's scale. For
        // example, NUMERIC(9,2) reports scale -2, so the text is read with 2 decimals and bound as
        // a scaled value.
        if ((dtype == SQL_SHORT || dtype == SQL_LONG || dtype == SQL_INT64) && dscale < 0) {
            bv = BindValue{QVariant(static_cast<qlonglong>(ScaledFromString(text, -dscale))), -dscale, true};
        } else if (dtype == SQL_FLOAT || dtype == SQL_DOUBLE) {
            QString t = text;
            bool ok = false;
            // The comma becomes a point, so "12,5" reads as 12.5.
            const double d = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok) bv.Value = d;
        } else if (dtype == SQL_TYPE_DATE || dtype == SQL_TIMESTAMP) {
            // The full date-and-time form is tried first, then a bare date at midnight; a DATE
            // marker keeps only the date part.
            QDateTime dt = QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            if (!dt.isValid()) dt = QDateTime(QDate::fromString(text, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
            if (dt.isValid()) bv.Value = dtype == SQL_TYPE_DATE ? QVariant(dt.date()) : QVariant(dt);
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        const BindValue& bv = converted[i];
        const QVariant& v = bv.Value;
        const unsigned dtype = described->getType(&st, i) & ~1u;
        st.check();
        // Name used in error messages; without names it is the 1-based position, such as "3" for
        // the third marker.
        const QString what = i < static_cast<unsigned>(names.size()) ? names[static_cast<int>(i)] : QString::number(i + 1);
        if (!v.isValid()) {
            // A null keeps the described type, only made nullable; its buffer holds just the -1
            // null flag.
            b->setType(&st, i, dtype | 1);
        } else if (bv.IsScaled) {
            // setFixed zeroes the scale, so the value's own scale is set after it as a negative
            // number: Scale 2 becomes -2, and 1250 then means 12.50.
            setFixed(b.get(), st, i, SQL_INT64, 8);
            b->setScale(&st, i, -bv.Scale);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::Short:
                setFixed(b.get(), st, i, SQL_LONG, 4);
                break;
            case QMetaType::LongLong:
            // UInt goes to INT64 because values above 2147483647 do not fit a 32-bit LONG.
            case QMetaType::UInt:
            case QMetaType::Long:
                setFixed(b.get(), st, i, SQL_INT64, 8);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                setFixed(b.get(), st, i, SQL_DOUBLE, 8);
                break;
            case QMetaType::Bool:
                setFixed(b.get(), st, i, SQL_BOOLEAN, 1);
                break;
            case QMetaType::QDate:
                setFixed(b.get(), st, i, SQL_TYPE_DATE, 4);
                break;
            case QMetaType::QTime:
                setFixed(b.get(), st, i, SQL_TYPE_TIME, 4);
                break;
            case QMetaType::QDateTime:
                setFixed(b.get(), st, i, SQL_TIMESTAMP, 8);
                break;
            default: {
                // Byte arrays go unchanged. Everything else is sent as text in the connection's
                // encoding, and encodeText gets the marker's name for its error when the text
                // cannot be held.
                const bool binary = v.typeId() == QMetaType::QByteArray;
                QByteArray data = binary ? v.toByteArray() : encodeText(v.toString(), enc, what);
                if (dtype == SQL_BLOB) {
                    // The blob holds the data, and the message later carries only its id.
                    blobIds[i] = writeBlob(att, tra, data);
                    b->setType(&st, i, SQL_BLOB | 1);
                } else {
                    // 32765 bytes is the largest VARCHAR length, and it keeps the size within the
                    // two-byte length prefix written below.
                    if (data.size() > 32765)
                        throw EDatabaseError(QStringLiteral("Value of parameter '%1' is too long (%2 bytes)")
                                                 .arg(what).arg(data.size()));
                    b->setType(&st, i, SQL_VARYING | 1);
                    // The declared length is at least 1, while empty text still writes a 0 length
                    // prefix below.
                    b->setLength(&st, i, static_cast<unsigned>(std::max<qsizetype>(data.size(), 1)));
                    // Character set 1 (OCTETS) keeps raw bytes from being transcoded; text uses
                    // the connection's set.
                    b->setCharSet(&st, i, binary ? 1u : db.CharSetId());
                }
                bytes[i] = std::move(data);
                break;
            }
            }
        }
        // Checked once per item, after all its builder calls.
        st.check();
    }
    // Offsets and total length come from the rebuilt metadata, not from described, since the types
    // and lengths set above change them.
    out.meta.reset(b->getMetadata(&st));
    st.check();
    Firebird::IMessageMetadata* m = out.meta.get();
    // The buffer starts zeroed, so bytes no value covers stay 0.
    out.buffer.assign(m->getMessageLength(&st), 0);
    st.check();
    unsigned char* buf = out.buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        const BindValue& bv = converted[i];
        const QVariant& v = bv.Value;
        const unsigned off = m->getOffset(&st, i);
        const unsigned nullOff = m->getNullOffset(&st, i);
        const unsigned type = m->getType(&st, i) & ~1u;
        st.check();
        // The null flag is a 16-bit short: 0 for a value, -1 for NULL.
        const short nullFlag = v.isValid() ? 0 : -1;
        std::memcpy(buf + nullOff, &nullFlag, sizeof nullFlag);
        if (!v.isValid()) continue;
        unsigned char* p = buf + off;
        // The switch follows the built type, which for a value is the one chosen in the second
        // pass.
        switch (type) {
        case SQL_LONG: { const qint32 x = v.toInt(); std::memcpy(p, &x, 4); break; }
        case SQL_INT64: { const qint64 x = v.toLongLong(); std::memcpy(p, &x, 8); break; }
        case SQL_DOUBLE: { const double x = v.toDouble(); std::memcpy(p, &x, 8); break; }
        case SQL_BOOLEAN: *p = v.toBool() ? 1 : 0; break;
        case SQL_TYPE_DATE: { const ISC_DATE x = iscFromDate(v.toDate()); std::memcpy(p, &x, 4); break; }
        case SQL_TYPE_TIME: { const ISC_TIME x = iscFromTime(v.toTime()); std::memcpy(p, &x, 4); break; }
        // A TIMESTAMP is stored as its date and then its time, 4 bytes each.
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            const ISC_DATE d = iscFromDate(dt.date());
            const ISC_TIME t = iscFromTime(dt.time());
            std::memcpy(p, &d, 4);
            std::memcpy(p + 4, &t, 4);
            break;
        }
        case SQL_BLOB: std::memcpy(p, &blobIds[i], sizeof(ISC_QUAD)); break;
        case SQL_VARYING: {
            const QByteArray& d = bytes[i];
            // Fits 16 bits because longer text was refused above.
            const unsigned short len = static_cast<unsigned short>(d.size());
            std::memcpy(p, &len, 2);
            std::memcpy(p + 2, d.constData(), static_cast<size_t>(d.size()));
            break;
        }
        default: break;
        }
    }
}

// Largest number of bytes one character takes; only the low byte of the id names the character
// set.
static int bytesPerChar(unsigned charSet) {
    switch (charSet & 0xFF) {
    case 4: return 4;   // UTF8
    case 3: return 3;   // UNICODE_FSS
    default: return 1;
    }
}

// Builds one Column per output item, holding the offsets needed to read a fetched message and a
// field type chosen from the SQL type. The nullable bit is stripped from the type. An item without
// an alias takes its field name. Any type outside the switch throws, so the whole result is
// refused.
std::vector<Column> DescribeColumns(Firebird::IMessageMetadata* meta) {
    Status st;
    std::vector<Column> cols;
    const unsigned n = meta->getCount(&st);
    st.check();
    for (unsigned i = 0; i < n; ++i) {
        Column c;
        c.name = QString::fromUtf8(meta->getAlias(&st, i));
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        c.sqlType = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.length = meta->getLength(&st, i);
        c.scale = meta->getScale(&st, i);
        c.charSet = meta->getCharSet(&st, i);
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.nullable = meta->isNullable(&st, i);
        st.check();
        if (c.name.isEmpty()) c.name = QString::fromUtf8(meta->getField(&st, i));
        switch (c.sqlType) {
        case SQL_TEXT:
        case SQL_VARYING: c.fieldType = TFieldType::ftString; break;
        // Integers with a negative scale are exact decimals and become ftBCD whatever their width.
        case SQL_SHORT: c.fieldType = c.scale < 0 ? TFieldType::ftBCD : TFieldType::ftSmallint; break;
        case SQL_LONG: c.fieldType = c.scale < 0 ? TFieldType::ftBCD : TFieldType::ftInteger; break;
        case SQL_INT64: c.fieldType = c.scale < 0 ? TFieldType::ftBCD : TFieldType::ftLargeint; break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: c.fieldType = TFieldType::ftFloat; break;
        case SQL_TYPE_DATE: c.fieldType = TFieldType::ftDate; break;
        case SQL_TYPE_TIME: c.fieldType = TFieldType::ftTime; break;
        case SQL_TIMESTAMP: c.fieldType = TFieldType::ftDateTime; break;
        case SQL_BOOLEAN: c.fieldType = TFieldType::ftBoolean; break;
        // Subtype 1 is a text blob, read as a memo; any other subtype is bytes.
        case SQL_BLOB: c.fieldType = c.subType == 1 ? TFieldType::ftMemo : TFieldType::ftBlob; break;
        // An untyped NULL item is shown as text; its value always reads as null.
        case SQL_NULL: c.fieldType = TFieldType::ftString; break;
        default:
            throw EDatabaseError(QStringLiteral("Column '%1' has an unsupported type (%2)").arg(c.name).arg(c.sqlType));
        }
        cols.push_back(std::move(c));
    }
    return cols;
}

// Scale is the count of decimal places, so scale -2 gives 2. A string field's Size is in
// characters: a UTF8 VARCHAR(10) is described as 40 bytes, and 40 / 4 gives 10.
TFieldDef FieldDefOf(const Column& c) {
    TFieldDef d;
    d.Name = c.name;
    d.DataType = c.fieldType;
    d.Scale = c.scale < 0 ? -c.scale : 0;
    if (c.fieldType == TFieldType::ftString) d.Size = static_cast<int>(c.length) / bytesPerChar(c.charSet);
    // A NOT NULL table column must have a value when a record is posted.
    d.Required = !c.nullable && !c.relation.isEmpty();
    return d;
}

// Sign-extends the stored integer by its width; any type other than SHORT and LONG is read as 8
// bytes. For a scaled column the result is the raw stored integer, so 12.50 in NUMERIC(9,2) gives
// 1250.
static qint64 readScaledInt(const Column& c, const unsigned char* p) {
    switch (c.sqlType) {
    case SQL_SHORT: { qint16 x; std::memcpy(&x, p, 2); return x; }
    case SQL_LONG: { qint32 x; std::memcpy(&x, p, 4); return x; }
    default: { qint64 x; std::memcpy(&x, p, 8); return x; }
    }
}

// Points data at the text inside the message without copying. VARYING has a two-byte length and
// then the bytes, while CHAR has its full described length in bytes. An all-space CHAR yields
// length 0.
static void textOf(const Column& c, const unsigned char* p, const char*& data, qsizetype& len) {
    if (c.sqlType == SQL_VARYING) {
        unsigned short l;
        std::memcpy(&l, p, 2);
        data = reinterpret_cast<const char*>(p + 2);
        len = l;
    } else {
        data = reinterpret_cast<const char*>(p);
        len = c.length;
        // CHAR padding is not data.
        while (len > 0 && data[len - 1] == ' ') --len;
    }
}

// A nonzero null flag or an SQL_NULL item gives an invalid QVariant. A BCD value comes back as its
// raw scaled integer, with the scale taken from the field. Memo and blob contents are read from
// the engine on every call.
QVariant ReadValue(const Column& c, const unsigned char* msg, Firebird::IAttachment* att,
                   Firebird::ITransaction* tra, TextEncoding enc) {
    short nullFlag;
    std::memcpy(&nullFlag, msg + c.nullOffset, 2);
    if (nullFlag || c.sqlType == SQL_NULL) return QVariant();
    const unsigned char* p = msg + c.offset;
    switch (c.fieldType) {
    case TFieldType::ftString: {
        const char* d;
        qsizetype len;
        textOf(c, p, d, len);
        return decodeText(d, len, enc);
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return static_cast<int>(readScaledInt(c, p));
    case TFieldType::ftLargeint:
    case TFieldType::ftBCD: return static_cast<qlonglong>(readScaledInt(c, p));
    case TFieldType::ftFloat: {
        // FLOAT is widened, so every ftFloat value reads as a double.
        if (c.sqlType == SQL_FLOAT) { float f; std::memcpy(&f, p, 4); return static_cast<double>(f); }
        double d; std::memcpy(&d, p, 8); return d;
    }
    case TFieldType::ftDate: { ISC_DATE d; std::memcpy(&d, p, 4); return dateFromIsc(d); }
    case TFieldType::ftTime: { ISC_TIME t; std::memcpy(&t, p, 4); return timeFromIsc(t); }
    case TFieldType::ftDateTime: {
        ISC_DATE d; ISC_TIME t;
        std::memcpy(&d, p, 4);
        std::memcpy(&t, p + 4, 4);
        return QDateTime(dateFromIsc(d), timeFromIsc(t));
    }
    case TFieldType::ftBoolean: return *p != 0;
    case TFieldType::ftMemo: {
        const QByteArray b = readBlob(att, tra, reinterpret_cast<const ISC_QUAD*>(p));
        return decodeText(b.constData(), b.size(), enc);
    }
    case TFieldType::ftBlob: return readBlob(att, tra, reinterpret_cast<const ISC_QUAD*>(p));
    default: return QVariant();
    }
}

// Builds one row in two passes. The first pass sums the fixed part and each non-null variable
// value's length, reading blob contents into scratch. The second zeroes the fixed part and appends
// variable values after it in column order, each slot recording where its value ends. For example,
// a 24-byte fixed part, "abc" and a 10-byte blob give a 37-byte row with ends 27 and 37. scratch
// is grown to the column count, never shrunk, and kept by the caller.
QByteArray PackRow(const std::vector<Column>& cols, const RowLayout& layout, const unsigned char* msg,
                   Firebird::IAttachment* att, Firebird::ITransaction* tra, std::vector<QByteArray>& scratch,
                   bool deferBlobs) {
    const size_t n = cols.size();
    if (scratch.size() < n) scratch.resize(n);
    // First pass: sizes of the variable parts (blobs are read here).
    qsizetype total = layout.FixedSize();
    for (size_t i = 0; i < n; ++i) {
        const Column& c = cols[i];
        if (!RowLayout::IsVariable(c.fieldType)) continue;
        short nullFlag;
        std::memcpy(&nullFlag, msg + c.nullOffset, 2);
        if (nullFlag || c.sqlType == SQL_NULL) continue;
        // A deferred blob takes only the 8 bytes of its id in the row.
        if (c.sqlType == SQL_BLOB && deferBlobs) {
            total += static_cast<qsizetype>(sizeof(ISC_QUAD));
        } else if (c.sqlType == SQL_BLOB) {
            scratch[i] = readBlob(att, tra, reinterpret_cast<const ISC_QUAD*>(msg + c.offset));
            total += scratch[i].size();
        } else {
            const char* d;
            qsizetype len;
            textOf(c, msg + c.offset, d, len);
            total += len;
        }
    }
    QByteArray row(total, Qt::Uninitialized);
    char* r = row.data();
    // Only the fixed part needs zeroing; every byte after it is written below.
    std::memset(r, 0, static_cast<size_t>(layout.FixedSize()));
    qsizetype tail = layout.FixedSize();
    for (size_t i = 0; i < n; ++i) {
        const Column& c = cols[i];
        const int fi = static_cast<int>(i);
        short nullFlag;
        std::memcpy(&nullFlag, msg + c.nullOffset, 2);
        if (nullFlag || c.sqlType == SQL_NULL) {
            RowLayout::SetNull(r, fi);
            // A null variable column still stores the current tail as its end, so the ends stay in
            // column order.
            if (RowLayout::IsVariable(c.fieldType)) RowLayout::StoreEnd(r + layout.Offset(fi), tail);
            continue;
        }
        const unsigned char* p = msg + c.offset;
        char* slot = r + layout.Offset(fi);
        switch (c.fieldType) {
        case TFieldType::ftSmallint:
        // Smallint and integer both take a 32-bit slot.
        case TFieldType::ftInteger: storeSlot<qint32>(slot, static_cast<qint32>(readScaledInt(c, p))); break;
        case TFieldType::ftLargeint:
        case TFieldType::ftBCD: storeSlot<qint64>(slot, readScaledInt(c, p)); break;
        case TFieldType::ftFloat:
            if (c.sqlType == SQL_FLOAT) { float f; std::memcpy(&f, p, 4); storeSlot<double>(slot, f); }
            else std::memcpy(slot, p, 8);
            break;
        case TFieldType::ftDate:
        // Date and time keep the engine's encoding and are not converted here.
        case TFieldType::ftTime: std::memcpy(slot, p, 4); break;
        case TFieldType::ftDateTime: std::memcpy(slot, p, 8); break;
        case TFieldType::ftBoolean: *slot = *p ? 1 : 0; break;
        case TFieldType::ftString:
        case TFieldType::ftMemo:
        case TFieldType::ftBlob: {
            const char* d;
            qsizetype len;
            const bool deferred = c.sqlType == SQL_BLOB && deferBlobs;
            if (deferred) {
                d = reinterpret_cast<const char*>(p);
                len = static_cast<qsizetype>(sizeof(ISC_QUAD));
            } else if (c.sqlType == SQL_BLOB) {
                d = scratch[i].constData();
                len = scratch[i].size();
            } else {
                textOf(c, p, d, len);
            }
            if (len) std::memcpy(r + tail, d, static_cast<size_t>(len));
            tail += len;
            RowLayout::StoreEnd(slot, tail, deferred);
            // Blob contents are dropped once copied, so a large blob is not held until the next
            // row.
            if (c.sqlType == SQL_BLOB) scratch[i].clear();
            break;
        }
        // A field type without a slot rule is stored as null.
        default: RowLayout::SetNull(r, fi); break;
        }
    }
    return row;
}

}  // namespace ibmsg
