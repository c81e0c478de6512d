#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

enum class TParamType { ptInput, ptOutput };

// A value handed to the engine for a "?" marker: a canonical value plus the
// scale of an exact number (value / 10^Scale) when IsScaled.
struct BindValue {
    QVariant Value;
    int Scale = 0;
    bool IsScaled = false;
};

// A named statement parameter. Setters fix the value and its kind; the
// engine converts it to the column's type. An input parameter never set is
// NULL. Output parameters of a stored procedure are read with the getters.
class TParam {
public:
    explicit TParam(QString name, TParamType type = TParamType::ptInput)
        : m_name(std::move(name)), m_type(type) {}

    const QString& Name() const { return m_name; }
    TParamType ParamType() const { return m_type; }

    void SetAsString(const QString& v) { set(QVariant(v)); }
    void SetAsInteger(int v) { set(QVariant(v)); }
    void SetAsInt64(qint64 v) { set(QVariant(static_cast<qlonglong>(v))); }
    void SetAsFloat(double v) { set(QVariant(v)); }
    void SetAsBoolean(bool v) { set(QVariant(v)); }
    void SetAsDate(const QDate& v) { set(v.isValid() ? QVariant(v) : QVariant()); }
    void SetAsTime(const QTime& v) { set(v.isValid() ? QVariant(v) : QVariant()); }
    void SetAsDateTime(const QDateTime& v) { set(v.isValid() ? QVariant(v) : QVariant()); }
    void SetAsBytes(const QByteArray& v) { set(QVariant(v)); }
    // value / 10^scale, sent exactly (NUMERIC/DECIMAL columns).
    void SetAsScaled(qint64 value, int scale);
    void SetValue(const QVariant& v) { set(v.isNull() ? QVariant() : v); }
    void Clear() { set(QVariant()); }

    bool IsNull() const { return !m_value.Value.isValid(); }
    const BindValue& Bound() const { return m_value; }
    QVariant Value() const { return m_value.Value; }
    QString AsString() const;
    int AsInteger() const;
    qint64 AsInt64() const;
    double AsFloat() const;
    qint64 AsScaled(int scale) const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;

    // Used by the components to store a value read from the engine.
    void SetBound(BindValue v) { m_value = std::move(v); }

private:
    void set(QVariant v) { m_value = BindValue{std::move(v), 0, false}; }

    QString m_name;
    TParamType m_type;
    BindValue m_value;
};

// The parameters of a statement, each name once (matched case-insensitively).
class TParams {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TParam& Items(int i) const { return *m_items[static_cast<size_t>(i)]; }
    TParam* FindParam(const QString& name) const;
    // Throws EDatabaseError for an unknown name.
    TParam& ParamByName(const QString& name) const;
    TParam& Add(const QString& name, TParamType type = TParamType::ptInput);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};
