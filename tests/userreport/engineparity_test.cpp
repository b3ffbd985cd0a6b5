// One report, one answer on both engines: a shared table of expressions,
// conditions, sort keys and groups over the same rows, run through the report
// SQL on SQLite and on PostgreSQL, each expecting the same text. ctest runs it
// under several time zones as well (tests/userreport/CMakeLists.txt).
//
// A new SQL translation or function adds its rows here.

#include "platform/db/query.h"
#include "platform/exception.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "userreport/sql/reportsql.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

using namespace userreport;
using namespace userreporttest;

namespace {

// Shown for a NULL cell.
const QString Null = QStringLiteral("∅");

// Commodities of the table (ids from 100, beside the demo book's own): NULL
// and empty names, mixed case, a quote, Han characters whose code-point order
// differs from their pinyin order, a character beyond the basic plane.
struct Goods
{
    int id;
    const char *code;
    const char *name; // nullptr: NULL
};
const Goods TableGoods[] = {
    { 100, "T01", nullptr },
    { 101, "T02", "" },
    { 102, "T03", "Coca-Cola® Zero™" },
    { 103, "T04", "O'Brien牌" },
    { 104, "T05", "cola lite" },
    { 105, "T06", "冰红茶" },
    { 106, "T07", "罐装水" },
    { 107, "T08", "中药" },
    { 108, "T09", "北京" },
    { 109, "T10", "阿胶" },
    { 110, "T11", "🍎苹果" },
    { 111, "T12", nullptr },
};

// A cell as text: NULL as Null, a date-time as its wall-clock digits whatever
// type the engine hands back, a whole double without its point.
QString cellText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return Null;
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

class EngineParityTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const Goods &g : TableGoods)
            exec(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (:id, :code, :name)"),
                { { QStringLiteral("id"), g.id }, { QStringLiteral("code"), QString::fromUtf8(g.code) },
                    { QStringLiteral("name"),
                        g.name ? QVariant(QString::fromUtf8(g.name)) : QVariant(QMetaType(QMetaType::QString)) } });
        if (!isSQLite()) {
            // A book set up on a Chinese system: its text columns order by pinyin,
            // and the server's clock runs in UTC.
            exec(QStringLiteral("alter table Commodity alter column Name type varchar(100) collate \"zh-x-icu\""));
            exec(QStringLiteral("alter database \"%1\" set TimeZone = 'UTC'").arg(databaseName()));
        }
    }

    // A report over the table's goods: the name, the code and `extra` user fields.
    TRepQuery report(const QString &where, const QStringList &extra = {})
    {
        TRepQuery q;
        addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
        addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("名称"));
        addField(q, QStringLiteral("商品"), QStringLiteral("Code"), QString(), QStringLiteral("编码"));
        for (int i = 0; i < extra.size(); ++i)
            addField(q, UserFieldAlias, extra[i], QString(), QStringLiteral("值%1").arg(i + 1));
        q.WhereText = QStringLiteral("[商品.商品] >= 100") + (where.isEmpty() ? QString() : QStringLiteral(" 并且 (") + where + QLatin1Char(')'));
        return q;
    }

    // Each row as its cells joined by "|", rows in the order the engine gives them.
    QStringList rows(TRepQuery &q, int firstColumn = 0)
    {
        RecordingMessages messages;
        ReportSql sql(db(), messages);
        platform::Query result;
        sql.open(result, &q);
        QStringList out;
        for (result.First(); !result.Eof(); result.Next()) {
            QStringList cells;
            for (int c = firstColumn; c < result.FieldCount(); ++c)
                cells << cellText(result.Fields(c)->AsVariant());
            out << cells.join(QLatin1Char('|'));
        }
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('\n')).toStdString();
        return out;
    }

    // The value of `expression` on one row of the table.
    QString value(const QString &expression)
    {
        TRepQuery q = report(QStringLiteral("[商品.编码] = 'T03'"), { expression });
        const QStringList r = rows(q, 2);
        return r.size() == 1 ? r.front() : QStringLiteral("%1 rows").arg(r.size());
    }
    // The codes of the goods a condition selects, in code order.
    QString codesWhere(const QString &condition)
    {
        TRepQuery q = report(condition);
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
        QStringList codes;
        for (const QString &row : rows(q))
            codes << row.section(QLatin1Char('|'), 1, 1);
        return codes.join(QLatin1Char(' '));
    }
};

struct Case
{
    const char *text;
    const char *expected;
};

// What each engine would leave open: the dialect fixes one answer.
TEST_P(EngineParityTest, ExpressionsGiveOneValue)
{
    const Case cases[] = {
        // A zero divisor and a value outside a function's domain: an empty cell.
        { "[商品.商品] / 0", "∅" },
        { "[商品.商品] / ([商品.商品] - 102)", "∅" },
        { "10.5 / (2 - 2) + 1", "∅" },
        { "[商品.商品] % 0", "∅" },
        { "[商品.商品] / 2", "51" },
        { "SQRT(-4)", "∅" },
        { "SQRT(102 - [商品.商品])", "0" },
        { "LOG(0)", "∅" },
        { "LOG10(0)", "∅" },
        { "ACOS(2)", "∅" },
        { "SQRT(16) / 2", "2" },
        // Month ends stay month ends.
        { "DATEADD(month, 1, '2025-01-31')", "2025-02-28 00:00:00.000" },
        { "DATEADD(mm, 1, '2025-03-31 18:45:10.250')", "2025-04-30 18:45:10.250" },
        { "DATEADD(month, -1, '2025-03-31')", "2025-02-28 00:00:00.000" },
        { "DATEADD(year, 1, '2024-02-29')", "2025-02-28 00:00:00.000" },
        { "DATEADD(yy, -4, '2024-02-29 23:59:59.999')", "2020-02-29 23:59:59.999" },
        { "DATEADD(quarter, 1, '2024-11-30')", "2025-02-28 00:00:00.000" },
        { "DATEADD(day, 1, '2025-02-28 23:59:59.999')", "2025-03-01 23:59:59.999" },
        // Characters, not UTF-16 units.
        { "LEFT('🍎苹果', 2)", "🍎苹" },
        { "LEFT('🍎苹果', 1)", "🍎" },
        { "RIGHT('苹果🍎', 1)", "🍎" },
        { "RIGHT('🍎苹果', 5)", "🍎苹果" },
        // Words end at every character that cannot be part of a name.
        { "[商品.编码]||'-'||[商品.名称]", "T03-Coca-Cola® Zero™" },
        { "'x'||ISNULL(NULL,'无')||[商品.编码]", "x无T03" },
        { "ISNULL(NULL,'无')\u3000||\u3000'-'", "无-" },
        { "UPPER(\r\n[商品.编码])", "T03" },
    };
    for (const Case &c : cases) {
        try {
            EXPECT_EQ(value(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.text << ": " << e.message().toStdString();
        }
    }
}

TEST_P(EngineParityTest, ConditionsSelectTheSameRows)
{
    const Case cases[] = {
        // LIKE tells capitals from small letters, as "=" does.
        { "[商品.名称] 类似 '%cola%'", "T05" },
        { "[商品.名称] like '%Cola%'", "T03" },
        { "UPPER([商品.名称]) like '%COLA%'", "T03 T05" },
        { "[商品.名称] like '%''B%'", "T04" },
        { "[商品.名称] = 'coca-cola® zero™'", "" },
        // Texts compare by code point, whatever the column's collation.
        { "[商品.名称] >= '冰' 并且 [商品.名称] < '罐'", "T06 T09" },
        { "[商品.名称] > '中药'", "T06 T07 T09 T10 T11" },
        { "[商品.名称] < 'a'", "T02 T03 T04" },
        { "[商品.名称] = ''", "T02" },
        { "[商品.名称] 是空值", "T01 T12" },
        // A condition over two lines, with the full-width blank, with || without blanks.
        { "[商品.编码] = 'T03'\r\n或者 [商品.编码] = 'T04'", "T03 T04" },
        { "[商品.编码] = 'T03'\n或者\n[商品.编码] = 'T04'", "T03 T04" },
        { "[商品.编码] = 'T03'\u3000或者\u3000[商品.编码] = 'T05'", "T03 T05" },
        { "[商品.编码]||'-'||[商品.名称] = 'T03-Coca-Cola® Zero™'", "T03" },
        { "ISNULL([商品.名称],'')||[商品.编码] = 'T01'", "T01" },
        { "[商品.编码] = 'T02'\t或者\t非 [商品.名称] 类似 '%a%'", "T02 T04 T06 T07 T08 T09 T10 T11" },
    };
    for (const Case &c : cases) {
        try {
            EXPECT_EQ(codesWhere(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.text << ": " << e.message().toStdString();
        }
    }
}

// LIKE on a date-time matches its stored text form 'yyyy-MM-dd HH:mm:ss.zzz' on both engines.
TEST_P(EngineParityTest, LikeOnADateTimeMatchesItsStoredText)
{
    for (const char *bill : { "'L1', 1, '2025-03-09 23:59:59.999'", "'L2', 1, '2025-03-10 00:00:00.000'",
             "'L3', 1, '2025-11-02 01:30:00.000'" })
        exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                            "returntag) values (%1, 1, 1, 1)")
                .arg(QString::fromUtf8(bill)));
    const Case cases[] = {
        { "[销售单.时间] 类似 '2025-03-09%'", "L1" },
        { "[销售单.时间] like '%23:59:59.999'", "L1" },
        { "[销售单.时间] 非 类似 '2025-03%'", "L3" },
        { "[销售单.时间] like '2025-__-__ 0_:%'", "L2 L3" },
    };
    for (const Case &c : cases) {
        TRepQuery q;
        addView(q, QStringLiteral("销售单"), QStringLiteral("PosComputerBill"));
        addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("单号"), QString(), QStringLiteral("升序"));
        q.WhereText = QStringLiteral("[销售单.单号] like 'L%' 并且 ") + QString::fromUtf8(c.text);
        try {
            EXPECT_EQ(rows(q).join(QLatin1Char(' ')), QString::fromUtf8(c.expected)) << c.text;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.text << ": " << e.message().toStdString();
        }
    }
}

// NULL sorts as the smallest value on both engines (first ascending, last
// descending), so NULL and '' always come together; texts by code point.
TEST_P(EngineParityTest, SortKeysOrderAlike)
{
    const QStringList ascendingNames = { Null, Null, QString(), QStringLiteral("Coca-Cola® Zero™"),
        QStringLiteral("O'Brien牌"), QStringLiteral("cola lite"), QStringLiteral("中药"), QStringLiteral("冰红茶"),
        QStringLiteral("北京"), QStringLiteral("罐装水"), QStringLiteral("阿胶"), QStringLiteral("🍎苹果") };
    const auto names = [&](const char *order) {
        TRepQuery q = report(QString());
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("名称"), QString(), QString::fromUtf8(order));
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
        QStringList out;
        for (const QString &row : rows(q))
            out << row.section(QLatin1Char('|'), 0, 0);
        return out;
    };
    EXPECT_EQ(names("升序"), ascendingNames);
    QStringList descending = ascendingNames;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(names("降序"), descending);

    // The codes break the ties: T01 before T12 both ways.
    TRepQuery q = report(QStringLiteral("[商品.名称] 是空值"));
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("名称"), QString(), QStringLiteral("降序"));
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
    EXPECT_EQ(rows(q), QStringList({ Null + QStringLiteral("|T01"), Null + QStringLiteral("|T12") }));
}

// Totals grouped by a name: NULL and '' are two groups on both engines, NULL's first.
TEST_P(EngineParityTest, GroupsOverNullAndEmptyAlike)
{
    TRepQuery q;
    addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
    addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("名称"));
    addField(q, QStringLiteral("商品"), QStringLiteral("Code"), QStringLiteral("计数"), QStringLiteral("笔数"));
    q.WhereText = QStringLiteral("[商品.商品] >= 100 并且 [商品.商品] <= 104");
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("名称"), QString(), QStringLiteral("升序"));
    EXPECT_EQ(rows(q),
        QStringList({ Null + QStringLiteral("|1"), QStringLiteral("|1"), QStringLiteral("Coca-Cola® Zero™|1"),
            QStringLiteral("O'Brien牌|1"), QStringLiteral("cola lite|1") }));
}

// Sets the process's time zone for one test, and back.
class LocalZone
{
public:
    explicit LocalZone(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// The server's clock runs in UTC, the till's in Asia/Shanghai: GETDATE is the
// till's wall clock on both engines, as the bills it is compared with are.
TEST_P(EngineParityTest, GetDateIsTheTillsWallClock)
{
    const LocalZone shanghai("Asia/Shanghai");
    ASSERT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 8 * 3600);
    const QString got = value(QStringLiteral("GETDATE()"));
    const QDateTime wall = QDateTime::fromString(got, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    ASSERT_TRUE(wall.isValid()) << got.toStdString();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime nowWall(now.date(), now.time());
    EXPECT_LT(qAbs(wall.secsTo(nowWall)), 120) << got.toStdString() << " at " << nowWall.toString().toStdString();

    // "Today" through a condition: the row of a bill rung up a minute ago is today's.
    const QString today = codesWhere(QStringLiteral("DATEDIFF(GETDATE(), '%1') = 0 并且 [商品.编码] = 'T03'")
                                         .arg(now.date().toString(Qt::ISODate)));
    EXPECT_EQ(today, QStringLiteral("T03"));
}

TAVOR_ENGINE_TEST_SUITE(EngineParityTest);

} // namespace
