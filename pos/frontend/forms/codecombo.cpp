/*
 * A lookup combo that owns the query behind its list. Both public fill methods pass their SQL and
 * field names to one loader, which picks the server or local database on each call, and the query
 * stays open afterwards so that the id can be found from the chosen code.
 */
#include "pos/frontend/forms/codecombo.h"

#include "pos/data/posglobals.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace posfront {

CodeCombo::CodeCombo(QWidget *parent)
    : TDBLookupComboBoxL(parent)
    , m_list(std::make_unique<platform::Query>())
    , m_source(std::make_unique<platform::DataSource>(m_list.get()))
{
    setMinimumWidth(180);
    SetListSource(m_source.get());
}

CodeCombo::~CodeCombo()
{
    // The query and source are destroyed before the base class, so the base must let go of the
    // source first.
    SetListSource(nullptr);
}

void CodeCombo::fill(const QString &sql, const QString &keyField, const QString &listField)
{
    m_list->Close();
    m_list->setDatabaseName(posdata::bOnline ? posdata::dbServerAlias() : posdata::dbLocalAlias());
    m_list->setSQL(sql);
    SetKeyField(keyField);
    SetListField(listField);
    m_list->Open();
    // Clears the key, so a refilled box starts without a choice.
    SetKeyValue(QVariant());
}

void CodeCombo::fillOperators()
{
    fill(QStringLiteral("select OperatorID, OPERATORCODE, OPERATORNAME from Operator where IsUse=0 order by OperatorCode"),
        QStringLiteral("OPERATORCODE"), QStringLiteral("OPERATORCODE;OPERATORNAME"));
}

void CodeCombo::fillShifts()
{
    fill(QStringLiteral("select ClassID, CLASSCODE, ClassName from Class order by ClassCode"), QStringLiteral("CLASSCODE"),
        QStringLiteral("CLASSCODE;ClassName"));
}

QString CodeCombo::code() const
{
    return currentIndex() < 0 ? QString() : listKey(currentIndex()).toString().trimmed();
}

int CodeCombo::id() const
{
    const QString c = code();
    if (c.isEmpty() || !m_list->Active())
        return 0;
    // The id is read from the query's first column, so each statement must select it first.
    const QVariant id = m_list->Lookup(KeyField(), c, m_list->Fields(0)->FieldName());
    return id.toInt();
}

} // namespace posfront
