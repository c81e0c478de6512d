/*
 * Converts the value a named statement parameter holds and finds or adds parameters by name. Each
 * getter starts from the stored BindValue. A null gives 0, an empty string or an invalid date, and
 * a scaled value converts through its scale. Text that does not parse as a number makes AsInt64
 * and AsFloat throw EConvertError.
 */
#include "IBParams.h"

#include "Field.h"
#include "IBError.h"

#include <cmath>

void TParam::SetAsScaled(qint64 value, int scale) {
    m_value = BindValue{QVariant(static_cast<qlonglong>(value)), scale, true};
}

QString TParam::AsString() const {
    const QVariant& v = m_value.Value;
    if (!v.isValid()) return QString();
    // Scaled values are printed exactly rather than through a double.
    if (m_value.IsScaled) return ScaledToString(v.toLongLong(), m_value.Scale);
    switch (v.typeId()) {
    // Uses 15 significant digits; dates use the same day-first forms that BuildInput parses.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return v.toString();
    }
}

qint64 TParam::AsInt64() const {
    const QVariant& v = m_value.Value;
    if (!v.isValid()) return 0;
    // Rescaling to 0 gives whole units; llround rounds halves away from zero, so 2.5 gives 3.
    if (m_value.IsScaled) return Rescale(v.toLongLong(), m_value.Scale, 0);
    if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
    bool ok = false;
    const qint64 r = v.toLongLong(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return r;
}

int TParam::AsInteger() const { return static_cast<int>(AsInt64()); }

double TParam::AsFloat() const {
    const QVariant& v = m_value.Value;
    if (!v.isValid()) return 0.0;
    // For example, 1250 with scale 2 gives 12.5.
    if (m_value.IsScaled) return static_cast<double>(v.toLongLong()) / std::pow(10.0, m_value.Scale);
    bool ok = false;
    const double r = v.toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return r;
}

qint64 TParam::AsScaled(int scale) const {
    const QVariant& v = m_value.Value;
    if (!v.isValid()) return 0;
    if (m_value.IsScaled) return Rescale(v.toLongLong(), m_value.Scale, scale);
    if (v.typeId() == QMetaType::Double) return ScaledFromDouble(v.toDouble(), scale);
    if (v.typeId() == QMetaType::QString) return ScaledFromString(v.toString(), scale);
    // Strings are parsed exactly at the wanted scale, and other kinds are scaled up from their
    // whole-unit value.
    return Rescale(AsInt64(), 0, scale);
}

QDate TParam::AsDate() const { return AsDateTime().date(); }

QDateTime TParam::AsDateTime() const {
    const QVariant& v = m_value.Value;
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

TParam* TParams::FindParam(const QString& name) const {
    // Surrounding spaces are ignored, and the first case-insensitive match wins.
    const QString key = name.trimmed();
    for (const auto& p : m_items)
        if (p->Name().compare(key, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name) const {
    TParam* p = FindParam(name);
    if (!p) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

TParam& TParams::Add(const QString& name, TParamType type) {
    // No check for an existing name; rebuildParams skips duplicates itself. Each TParam has its
    // own allocation, so returned references stay valid as more are added, until Clear.
    m_items.push_back(std::make_unique<TParam>(name, type));
    return *m_items.back();
}
