#include "pos/frontend/forms/codecombo.h"

#include "pos/data/posglobals.h"

#include "platform/db/query.h"

#include <QLineEdit>

namespace posfront {

CodeCombo::CodeCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumWidth(160);
}

void CodeCombo::fill(const QString &sql)
{
    clear();
    platform::Query q;
    q.setDatabaseName(posdata::bOnline ? posdata::dbServerAlias() : posdata::dbLocalAlias());
    q.setSQL(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = q.Fields(1)->AsString();
        addItem(code + QStringLiteral("  ") + q.Fields(2)->AsString(), QVariantList { code, q.Fields(0)->AsInteger() });
    }
    setCurrentIndex(-1);
    lineEdit()->clear();
}

void CodeCombo::fillOperators()
{
    fill(QStringLiteral("select OperatorID, OperatorCode, OperatorName from Operator where IsUse=0 order by OperatorCode"));
}

void CodeCombo::fillShifts()
{
    fill(QStringLiteral("select ClassID, ClassCode, ClassName from Class order by ClassCode"));
}

QString CodeCombo::code() const
{
    const QString typed = currentText().trimmed();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == currentText())
            return itemData(i).toList().value(0).toString();
    }
    return typed.section(QLatin1Char(' '), 0, 0);
}

int CodeCombo::id() const
{
    const QString c = code();
    for (int i = 0; i < count(); ++i) {
        const QVariantList row = itemData(i).toList();
        if (row.value(0).toString() == c)
            return row.value(1).toInt();
    }
    return 0;
}

} // namespace posfront
