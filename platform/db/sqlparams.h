#pragma once

#include "platform/db/engineerror.h"
#include "platform/db/field.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// One parameter of a query or stored procedure. Setting a typed value fixes the
// type, so a cleared parameter still binds as a NULL of that type.
class TParam
{
public:
    TParam() = default;
    TParam(const QString &name, TFieldType type = ftUnknown, TParamType paramType = ptInput)
        : m_name(name)
        , m_dataType(type)
        , m_paramType(paramType)
    {
    }

    const QString &Name() const { return m_name; }
    TFieldType DataType() const { return m_dataType; }
    void setDataType(TFieldType type) { m_dataType = type; }
    TParamType ParamType() const { return m_paramType; }
    void setParamType(TParamType type) { m_paramType = type; }

    QVariant Value() const { return m_value; }
    // Converts to the parameter's type when it has one; throws EConvertError.
    void setValue(const QVariant &value);
    QString AsString() const { return m_value.toString(); }
    void setAsString(const QString &v) { assign(ftString, v); }
    int AsInteger() const { return m_value.toInt(); }
    void setAsInteger(int v) { assign(ftInteger, v); }
    qlonglong AsLargeInt() const { return m_value.toLongLong(); }
    void setAsLargeInt(qlonglong v) { assign(ftLargeint, v); }
    double AsFloat() const { return m_value.toDouble(); }
    void setAsFloat(double v) { assign(ftFloat, v); }
    double AsCurrency() const { return m_value.toDouble(); }
    void setAsCurrency(double v) { assign(ftCurrency, v); }
    bool AsBoolean() const { return m_value.toBool(); }
    void setAsBoolean(bool v) { assign(ftBoolean, v); }
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime &v) { assign(ftDateTime, v); }
    void setAsDate(const QDate &v) { assign(ftDate, v); }
    QByteArray AsBlob() const { return m_value.toByteArray(); }
    void setAsBlob(const QByteArray &v) { assign(ftBlob, v); }
    void setAsMemo(const QString &v) { assign(ftMemo, v); }

    bool IsNull() const { return m_value.isNull(); }
    void Clear()
    {
        m_value = QVariant();
        m_bound = true;
    }
    // False until a value (or NULL) was given; an unbound parameter is refused at execution.
    bool Bound() const { return m_bound; }
    // What is handed to the engine: the value, or a NULL of the parameter's type.
    QVariant bindValue() const;

private:
    void assign(TFieldType type, const QVariant &v);

    QString m_name;
    TFieldType m_dataType = ftUnknown;
    TParamType m_paramType = ptInput;
    QVariant m_value;
    bool m_bound = false;
};

// The parameters of a statement, one per distinct `:name`, in order of first use.
class TParams
{
public:
    int Count() const { return int(m_items.size()); }
    TParam &Items(int i) { return m_items[i]; }
    const TParam &Items(int i) const { return m_items.at(i); }
    // Null when there is no such parameter (names match without regard to case).
    TParam *FindParam(const QString &name);
    const TParam *FindParam(const QString &name) const;
    // Throws EDatabaseError "Parameter 'x' not found".
    TParam &ParamByName(const QString &name);
    const TParam &ParamByName(const QString &name) const;
    TParam &CreateParam(TFieldType type, const QString &name, TParamType paramType);
    void Clear() { m_items.clear(); }

    // Rebuilds the list from a statement as `engine` reads it; parameters that
    // stay keep their values.
    void ParseSQL(const QString &sql, EDBEngineError::Engine engine);

private:
    QList<TParam> m_items;
};

} // namespace platform
