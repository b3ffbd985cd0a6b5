#pragma once

// A report over a table of goods, its cells read as text: the fixture the
// tests share that run one expression or condition on both engines.

#include "platform/db/query.h"
#include "platform/exception.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "userreport/sql/reportsql.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <span>

namespace userreporttest {

// Shown for a NULL cell.
inline const QString NullCell = QStringLiteral("∅");

// A cell as text: NULL as NullCell, a date-time as its wall-clock digits
// whatever type the engine hands back, a whole double without its point.
inline QString reportCellText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return NullCell;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        return t.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
            + t.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    default:
        return v.toString();
    }
}

// An expression or condition and what it is to give.
struct ExpressionCase
{
    const char *text;
    const char *expected;
};

// A commodity of a test's table (ids from 100, beside the demo book's own).
struct TableGood
{
    int id;
    const char *code;
    const char *name; // nullptr: NULL
};

class GoodsReportTest : public ReportDbTest
{
protected:
    void insertGoods(std::span<const TableGood> goods)
    {
        for (const TableGood &g : goods)
            exec(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (:id, :code, :name)"),
                { { QStringLiteral("id"), g.id }, { QStringLiteral("code"), QString::fromUtf8(g.code) },
                    { QStringLiteral("name"),
                        g.name ? QVariant(QString::fromUtf8(g.name)) : QVariant(QMetaType(QMetaType::QString)) } });
    }

    // A report over the table's goods: the name, the code and `extra` user fields.
    userreport::TRepQuery report(const QString &where, const QStringList &extra = {})
    {
        userreport::TRepQuery q;
        addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
        addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("名称"));
        addField(q, QStringLiteral("商品"), QStringLiteral("Code"), QString(), QStringLiteral("编码"));
        for (int i = 0; i < extra.size(); ++i)
            addField(q, userreport::UserFieldAlias, extra[i], QString(), QStringLiteral("值%1").arg(i + 1));
        q.WhereText = QStringLiteral("[商品.商品] >= 100")
            + (where.isEmpty() ? QString() : QStringLiteral(" 并且 (") + where + QLatin1Char(')'));
        return q;
    }

    // Each row as its cells from `firstColumn` joined by "|", rows in the order the engine gives them.
    QStringList rows(userreport::TRepQuery &q, int firstColumn = 0)
    {
        RecordingMessages messages;
        userreport::ReportSql sql(db(), messages);
        platform::Query result;
        sql.open(result, &q);
        QStringList out;
        for (result.First(); !result.Eof(); result.Next()) {
            QStringList cells;
            for (int c = firstColumn; c < result.FieldCount(); ++c)
                cells << reportCellText(result.Fields(c)->AsVariant());
            out << cells.join(QLatin1Char('|'));
        }
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('\n')).toStdString();
        return out;
    }

    // The value of `expression` on the row of code T03.
    QString value(const QString &expression)
    {
        userreport::TRepQuery q = report(QStringLiteral("[商品.编码] = 'T03'"), { expression });
        const QStringList r = rows(q, 2);
        return r.size() == 1 ? r.front() : QStringLiteral("%1 rows").arg(r.size());
    }
    // The values of several expressions on the row of code T03, read in one statement (a
    // round of the report's whole path per expression made the tables the longest suites). Where
    // that statement fails or warns, each is read alone, and one refused reads as Refused + why.
    static inline const QString Refused = QStringLiteral("refused: ");
    QStringList values(const QStringList &expressions)
    {
        try {
            userreport::TRepQuery q = report(QStringLiteral("[商品.编码] = 'T03'"), expressions);
            RecordingMessages messages;
            userreport::ReportSql sql(db(), messages);
            platform::Query result;
            sql.open(result, &q);
            result.First();
            if (messages.shown.isEmpty() && !result.Eof() && result.FieldCount() == expressions.size() + 2) {
                QStringList out;
                for (int c = 2; c < result.FieldCount(); ++c)
                    out << reportCellText(result.Fields(c)->AsVariant());
                result.Next();
                if (result.Eof())
                    return out;
            }
        } catch (const platform::Exception &) {
        }
        QStringList out;
        for (const QString &e : expressions) {
            try {
                out << value(e);
            } catch (const platform::Exception &error) {
                out << Refused + error.message();
            }
        }
        return out;
    }
    // Each expression's value on the row, against the one expected.
    void expectValues(std::span<const ExpressionCase> cases)
    {
        QStringList texts;
        for (const ExpressionCase &c : cases)
            texts << QString::fromUtf8(c.text);
        const QStringList got = values(texts);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (got[i].startsWith(Refused))
                ADD_FAILURE() << cases[size_t(i)].text << ": " << got[i].toStdString();
            else
                EXPECT_EQ(got[i], QString::fromUtf8(cases[size_t(i)].expected)) << cases[size_t(i)].text;
        }
    }
    // The codes of the goods a condition selects, in code order.
    QString codesWhere(const QString &condition)
    {
        userreport::TRepQuery q = report(condition);
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
        QStringList codes;
        for (const QString &row : rows(q))
            codes << row.section(QLatin1Char('|'), 1, 1);
        return codes.join(QLatin1Char(' '));
    }
};

} // namespace userreporttest
