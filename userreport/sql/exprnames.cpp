#include "userreport/sql/exprnames.h"

namespace userreport {

void refuseReference(const QString &reference)
{
    refuseExpression(QStringLiteral("表达式中的“[%1]”不是报表数据视图的列、输出字段或参数").arg(reference));
}

void refuseFunction(const QString &name)
{
    refuseExpression(QStringLiteral("表达式中的“%1”不是可用的函数,请从函数列表中选用").arg(name));
}

void refuseRelation(const QString &name)
{
    refuseExpression(QStringLiteral("表达式中的“%1”不是报表的数据视图,子查询只能读报表的数据视图").arg(name));
}

void refuseColumn(const QString &name)
{
    refuseExpression(QStringLiteral("表达式中的“%1”不是报表数据视图的列").arg(name));
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

void checkSideBySide(const ExprTree &tree, const Node &before, const Node &after, TokenKind starts)
{
    const int first = tree.firstToken(after);
    const int last = tree.lastToken(before);
    if (first < 0 || last < 0 || tree.token(first).kind != starts)
        return;
    const TokenKind next = starts;
    const Token &t = tree.token(last);
    const QString written = tree.text().mid(t.start, t.end - t.start);
    if (next == TokenKind::Open)
        refuseFunction(written);
    refuseExpression(QStringLiteral("表达式中的“%1 '…'”不可用,类型转换请写作 CAST(… AS 类型)").arg(written));
}

} // namespace userreport
