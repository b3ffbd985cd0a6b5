/*
 * Holds the values for a statement's named parameters between parsing and execution. ParseSQL
 * builds the list from the names in the text, callers then find a parameter by name and set it,
 * and bindValue gives what is bound. Type, value and the bound flag are kept apart, so a NULL can
 * still have a type.
 */
#include "platform/db/sqlparams.h"

#include "platform/db/database.h"
#include "platform/text/wallclock.h"

namespace platform {

void TParam::assign(TFieldType type, const QVariant &v)
{
    m_dataType = type;
    m_value = v;
    m_bound = true;
}

void TParam::setValue(const QVariant &value)
{
    m_bound = true;
    // A null counts as a given value: the parameter becomes bound and its type stays as it was.
    if (value.isNull()) {
        m_value = QVariant();
        return;
    }
    // Without a type the value is kept as given, and the type remains ftUnknown.
    m_value = m_dataType == ftUnknown ? value : Field::convertValue(m_dataType, value, m_name);
}

QDateTime TParam::AsDateTime() const
{
    if (m_value.typeId() == QMetaType::QDate)
        return wallClock(m_value.toDate());
    return m_value.toDateTime();
}

QVariant TParam::bindValue() const
{
    // A null of a type not listed below, dates and ftUnknown included, is bound as a null string.
    if (!m_value.isNull())
        return m_value;
    switch (m_dataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QVariant(QMetaType(QMetaType::Int));
    case ftLargeint:
        return QVariant(QMetaType(QMetaType::LongLong));
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QVariant(QMetaType(QMetaType::Double));
    case ftBoolean:
        return QVariant(QMetaType(QMetaType::Bool));
    case ftBlob:
        return QVariant(QMetaType(QMetaType::QByteArray));
    default:
        return QVariant(QMetaType(QMetaType::QString));
    }
}

TParam *TParams::FindParam(const QString &name)
{
    for (auto &p : m_items) {
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const TParam *TParams::FindParam(const QString &name) const
{
    return const_cast<TParams *>(this)->FindParam(name);
}

TParam &TParams::ParamByName(const QString &name)
{
    if (TParam *p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

const TParam &TParams::ParamByName(const QString &name) const
{
    return const_cast<TParams *>(this)->ParamByName(name);
}

TParam &TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    m_items.append(TParam(name, type, paramType));
    // The reference points into the list, so a later append may leave it dangling.
    return m_items.last();
}

void TParams::ParseSQL(const QString &sql, EDBEngineError::Engine engine)
{
    QStringList names;
    Database::parseStatement(sql, engine, &names);
    QList<TParam> items;
    for (const QString &n : names) {
        const bool seen = std::any_of(items.cbegin(), items.cend(), [&](const TParam &p) {
            return p.Name().compare(n, Qt::CaseInsensitive) == 0;
        });
        if (seen)
            continue;
        // The copy carries type, value and bound flag over. m_items is replaced only after the
        // loop because this lookup still needs the old list.
        const TParam *old = FindParam(n);
        items.append(old ? *old : TParam(n));
    }
    m_items = items;
}

} // namespace platform
