#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <optional>

class TDataSet;

// Column kinds as the datasets see them. ftBCD is an exact NUMERIC/DECIMAL
// value held as a 64-bit integer scaled by 10^Scale; ftMemo is a text blob.
enum class TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftLargeint, ftBCD, ftFloat,
    ftDate, ftTime, ftDateTime, ftBoolean, ftMemo, ftBlob
};

const char* FieldTypeName(TFieldType t);

struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;       // characters of a string field
    int Scale = 0;      // decimal digits after the point of an ftBCD field
    bool Required = false;
};

// One column of a dataset's current record. Getters read the record being
// edited while the dataset is in edit or insert state, otherwise the current
// row; NULL reads as 0, "", an invalid date. Setters need edit or insert
// state. Conversions that cannot be made throw EConvertError; misuse throws
// EDatabaseError.
//
// Values in the canonical form of each type (QVariant): QString for strings
// and memos, int for smallint/integer, qlonglong for largeint and for the
// scaled value of ftBCD, double, QDate, QTime, QDateTime, bool, QByteArray.
class TField {
public:
    TField(TDataSet* dataSet, int index, TFieldDef def);

    const QString& FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    int Scale() const { return m_def.Scale; }
    bool Required() const { return m_def.Required; }
    void SetRequired(bool r) { m_def.Required = r; }
    int Index() const { return m_index; }
    TDataSet* DataSet() const { return m_dataSet; }
    const TFieldDef& Def() const { return m_def; }

    bool IsNull() const;
    QVariant Value() const;  // canonical value, invalid QVariant for NULL
    QString AsString() const;
    int AsInteger() const;
    qint64 AsInt64() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    // The exact value scaled by 10^scale (ftBCD keeps every digit; a double is
    // rounded half to even at that scale).
    qint64 AsScaled(int scale) const;

    void SetValue(const QVariant& v);  // converted to the field's type
    void SetAsString(const QString& v);
    void SetAsInteger(int v);
    void SetAsInt64(qint64 v);
    void SetAsFloat(double v);
    void SetAsBoolean(bool v);
    void SetAsDate(const QDate& v);
    void SetAsTime(const QTime& v);
    void SetAsDateTime(const QDateTime& v);
    void SetAsBytes(const QByteArray& v);
    // value / 10^scale, kept exact.
    void SetAsScaled(qint64 value, int scale);
    void Clear();

    // Called after a setter changed the value (the OnChange event).
    std::function<void(TField&)> OnChange;

    // Converts any value to the canonical form of a field of this definition.
    static QVariant ToCanonical(const TFieldDef& def, const QVariant& v);

private:
    void set(QVariant canonical);

    TDataSet* m_dataSet;
    int m_index;
    TFieldDef m_def;
};

// Exact decimal text of value / 10^scale ("-12.5", "3").
QString ScaledToString(qint64 value, int scale);
// Parses a decimal text ("12,5" or "12.5", optional sign) into value scaled by
// 10^scale; extra digits round half to even. Throws EConvertError.
qint64 ScaledFromString(const QString& text, int scale);
// Re-scales an exact value, rounding half to even when digits are dropped.
qint64 Rescale(qint64 value, int fromScale, int toScale);
// A number scaled by 10^scale and rounded half to even; throws
// EConvertError when it does not fit 64 bits (TryScaledFromDouble: nullopt).
qint64 ScaledFromDouble(double v, int scale);
std::optional<qint64> TryScaledFromDouble(double v, int scale);
// value / 10^scale as a double.
double DoubleFromScaled(qint64 value, int scale);
