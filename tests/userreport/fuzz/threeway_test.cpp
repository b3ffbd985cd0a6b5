// Every generated expression three ways: through the report's own path on the
// engine (as a row filter or an output field, statement built and run as a
// report's is), and by the evaluator of its tree over the same rows read with a
// plain SELECT. A difference in rows or values, the engine refusing in its own
// words, or a unit past its time budget fails; a refusal by the translator's
// own message is an answer when the evaluator refuses too.
//
// ctest runs a short seeded series; scripts/check-expr-threeway runs it for a
// given time (TAVOR_THREEWAY_SECONDS or _UNITS, _SEED, _SAVE, _UNIT_SECONDS,
// _ALL_RULES, _RULES).

#include "platform/db/query.h"
#include "platform/exception.h"
#include "tests/platform/db/dbtest_engines.h"
#include "tests/userreport/fuzz/kindedexpr.h"
#include "tests/userreport/goodsreportfixture.h"
#include "tests/userreport/reportdbfixture.h"
#include "tests/userreport/sqlfakes.h"
#include "userreport/sql/reportsql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;
using kinded::Kind;

namespace {

// Rules of the table the engines do not follow yet: the generator leaves their
// constructs out of the run until they do. Empty it as each one lands.
const std::set<kinded::Rule> RulesAwaitingTheKindTable {
    kinded::Rule::ADateAndADateTimeCompareAsDates,
};

QString environment(const char *name)
{
    return qEnvironmentVariable(name);
}

// A plain value of the table as the evaluator reads it.
kinded::Value plainValue(const QVariant &v, Kind kind)
{
    if (v.isNull() || !v.isValid())
        return kinded::Value::null();
    switch (kind) {
    case Kind::Number: {
        // A double's own error is far below 12 places; rounding there first would move a last digit.
        const QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 12) : v.toString();
        const auto d = kinded::readDecimal(text.trimmed());
        return d ? kinded::Value::ofNumber(kinded::roundedToFour(*d)) : kinded::Value::ofText(QStringLiteral("?") + text);
    }
    case Kind::Date: {
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime t = v.toDateTime();
            return kinded::Value::ofDate(QDateTime(t.date(), t.time(), Qt::UTC));
        }
        if (v.typeId() == QMetaType::QDate)
            return kinded::Value::ofDate(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
        const auto d = kinded::readDateText(v.toString());
        return d ? kinded::Value::ofDate(*d) : kinded::Value::ofText(QStringLiteral("?") + v.toString());
    }
    default:
        return kinded::Value::ofText(v.toString());
    }
}

// An engine's cell as the check compares it with the evaluator's value of `kind`.
QString engineComparable(const QVariant &v, Kind kind)
{
    if (kind == Kind::Text || kind == Kind::Null)
        return reportCellText(v);
    return kinded::comparable(plainValue(v, kind));
}

struct Settings
{
    std::uint64_t seed = 20261218;
    int units = 300; // when no time is given
    qint64 milliseconds = 0; // a long run: as many units as fit
    qint64 unitBudget = 5000;
    QString saveTo;
    std::set<kinded::Rule> skipped = RulesAwaitingTheKindTable;

    static Settings fromEnvironment()
    {
        Settings s;
        if (const QString seed = environment("TAVOR_THREEWAY_SEED"); !seed.isEmpty())
            s.seed = seed.toULongLong();
        // A saved input is unit N of its seed: N + 1 units replay it.
        if (const QString units = environment("TAVOR_THREEWAY_UNITS"); !units.isEmpty())
            s.units = units.toInt();
        if (const QString seconds = environment("TAVOR_THREEWAY_SECONDS"); !seconds.isEmpty())
            s.milliseconds = seconds.toLongLong() * 1000;
        if (const QString budget = environment("TAVOR_THREEWAY_UNIT_SECONDS"); !budget.isEmpty())
            s.unitBudget = qint64(budget.toDouble() * 1000);
        s.saveTo = environment("TAVOR_THREEWAY_SAVE");
        if (environment("TAVOR_THREEWAY_ALL_RULES") == u"1")
            s.skipped.clear();
        // Rules to run though awaiting, by name, separated by commas.
        for (const QString &name : environment("TAVOR_THREEWAY_RULES").split(u',', Qt::SkipEmptyParts)) {
            const auto rule = kinded::ruleNamed(name.trimmed());
            if (!rule)
                throw std::invalid_argument("TAVOR_THREEWAY_RULES: no rule " + name.toStdString());
            s.skipped.erase(*rule);
        }
        return s;
    }
};

class ThreeWayTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const QString &statement : kinded::sampleTableStatements(isSQLite()))
            exec(statement);
        QSqlQuery plain = db().run(QStringLiteral("select RowNo, Qty, Price, Code, Name, Day, Stamp from KindSample order by RowNo"));
        while (plain.next()) {
            kinded::Row row;
            for (std::size_t i = 0; i < kinded::Columns.size(); ++i)
                row[i] = plainValue(plain.value(int(i)), kinded::Columns[i].kind);
            rows.push_back(row);
        }
        sql = std::make_unique<ReportSql>(db(), messages);
    }

    // What the engine made of the unit, in the evaluator's terms; an engine's
    // own refusal is a fault of its own, kept in `fault`.
    kinded::Outcome runOnEngine(const kinded::Unit &unit, Kind kind, QString &fault)
    {
        TRepQuery q;
        addView(q, kinded::SampleView, kinded::SampleTable);
        addField(q, kinded::SampleView, QStringLiteral("RowNo"), QString(), QStringLiteral("行号"));
        const QString text = kinded::reportText(unit.tree);
        if (unit.condition)
            q.WhereText = text;
        else
            addField(q, UserFieldAlias, text, QString(), QStringLiteral("值"));
        for (std::size_t i = 0; i < kinded::Parameters.size(); ++i)
            addParameter(q, QString::fromUtf8(kinded::Parameters[i].name), QString::fromUtf8(kinded::Parameters[i].type),
                unit.parameterValues[i]);
        kinded::Outcome out;
        out.kind = kind;
        try {
            sql->generator().BuildQuerySQL(&q);
        } catch (const platform::Exception &e) {
            out.refused = e.message();
            return out;
        }
        platform::Query result;
        try {
            sql->open(result, &q);
        } catch (const platform::Exception &e) {
            fault = QStringLiteral("the engine refused: ") + e.message();
            return out;
        }
        for (result.First(); !result.Eof(); result.Next()) {
            const int key = result.Fields(0)->AsVariant().toInt();
            if (unit.condition)
                out.rowsHeld.insert(key);
            else
                out.values[key] = kinded::Value::ofText(engineComparable(result.Fields(1)->AsVariant(), kind));
        }
        if (!messages.shown.isEmpty())
            fault = QStringLiteral("messages: ") + messages.shown.join(u' ');
        messages.shown.clear();
        return out;
    }

    static QString rowsText(const std::set<int> &held)
    {
        QStringList keys;
        for (int k : held)
            keys << QString::number(k);
        return keys.join(u' ');
    }

    // Where the engine and the evaluator part, or nothing.
    static QString difference(const kinded::Outcome &engine, const kinded::Outcome &expected)
    {
        if (engine.refused || expected.refused) {
            if (engine.refused && expected.refused)
                return {};
            return engine.refused ? QStringLiteral("refused by the translator (%1), the table gives a value").arg(*engine.refused)
                                  : QStringLiteral("the table refuses (%1), the engine gave rows").arg(*expected.refused);
        }
        if (engine.rowsHeld != expected.rowsHeld)
            return QStringLiteral("rows %1, by the table %2").arg(rowsText(engine.rowsHeld), rowsText(expected.rowsHeld));
        QStringList differ;
        for (const auto &[key, value] : expected.values) {
            const auto got = engine.values.find(key);
            const QString want = kinded::comparable(value);
            if (got == engine.values.end())
                differ << QStringLiteral("row %1 missing").arg(key);
            else if (got->second.text != want)
                differ << QStringLiteral("row %1: %2, by the table %3").arg(key).arg(got->second.text, want);
        }
        if (engine.values.size() != expected.values.size())
            differ << QStringLiteral("%1 rows, by the table %2").arg(engine.values.size()).arg(expected.values.size());
        return differ.join(QStringLiteral("; "));
    }

    void save(const Settings &s, int index, const QString &report)
    {
        if (s.saveTo.isEmpty())
            return;
        QDir().mkpath(s.saveTo);
        QFile f(QDir(s.saveTo).filePath(QStringLiteral("threeway-%1-%2-%3.txt")
                                            .arg(s.seed)
                                            .arg(index)
                                            .arg(isSQLite() ? QStringLiteral("sqlite") : QStringLiteral("postgresql"))));
        if (f.open(QIODevice::WriteOnly))
            f.write(report.toUtf8());
    }

    std::vector<kinded::Row> rows;
    RecordingMessages messages;
    std::unique_ptr<ReportSql> sql;
};

TEST_P(ThreeWayTest, GeneratedExpressionsFollowTheTableOfKinds)
{
    const Settings s = Settings::fromEnvironment();
    ASSERT_EQ(rows.size(), 10u);
    kinded::Generator generator(s.seed, s.skipped);
    QElapsedTimer run;
    run.start();
    int units = 0, refusals = 0, outOfRange = 0;
    QStringList failures;
    for (; s.milliseconds > 0 ? run.elapsed() < s.milliseconds : units < s.units; ++units) {
        const kinded::Unit unit = generator.next();
        const kinded::Outcome expected = kinded::evaluate(unit, rows);
        if (expected.outOfRange) {
            ++outOfRange;
            continue;
        }
        QString fault;
        QElapsedTimer timer;
        timer.start();
        const kinded::Outcome engine = runOnEngine(unit, expected.kind, fault);
        const qint64 took = timer.elapsed();
        if (fault.isEmpty())
            fault = difference(engine, expected);
        if (fault.isEmpty() && took > s.unitBudget)
            fault = QStringLiteral("took %1 ms").arg(took);
        refusals += expected.refused ? 1 : 0;
        if (fault.isEmpty())
            continue;
        QStringList skipped;
        for (kinded::Rule r : s.skipped)
            skipped << QString::fromUtf8(kinded::ruleName(r));
        const QString report = QStringLiteral("seed %1 unit %2, rules skipped: %3\n%4\n%5\n")
                                   .arg(s.seed)
                                   .arg(units)
                                   .arg(skipped.isEmpty() ? QStringLiteral("none") : skipped.join(u' '), unit.describe(), fault);
        save(s, units, report);
        failures << report;
    }
    std::printf("%d expressions (%d refused by both, %d past the evaluator's range), %d failed, in %lld ms\n", units,
        refusals, outOfRange, int(failures.size()), static_cast<long long>(run.elapsed()));
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << units << " differ; the first:\n"
                                    << failures.mid(0, 15).join(u'\n').toStdString();
}

// Inputs the generated check found, worked by hand over the sample table:
// the evaluator gives the hand's answer, and so does each engine once the
// rule is no longer awaited.
using Op = kinded::Node::Op;
kinded::Node col(const char *name)
{
    return { Op::Column, QString::fromUtf8(name), {}, false };
}
kinded::Node num(const char *word)
{
    return { Op::Number, QString::fromUtf8(word), {}, false };
}
kinded::Node txt(const char *word)
{
    return { Op::Text, QString::fromUtf8(word), {}, false };
}
kinded::Node par(const char *name)
{
    return { Op::Param, QString::fromUtf8(name), {}, false };
}
kinded::Node op(Op o, const char *word, std::vector<kinded::Node> args, bool negated = false)
{
    return { o, QString::fromUtf8(word), std::move(args), negated };
}

struct FoundCase
{
    kinded::Rule rule;
    bool condition;
    kinded::Node tree;
    const char *textParameter; // 起
    const char *dateParameter; // 止
    const char *expected; // "refused", the rows held, or each row's value
};

// An outcome as the cases spell it.
QString outcomeText(const kinded::Outcome &o, bool condition)
{
    if (o.refused)
        return QStringLiteral("refused");
    if (condition) {
        QStringList keys;
        for (int k : o.rowsHeld)
            keys << QString::number(k);
        return keys.join(u' ');
    }
    QStringList cells;
    for (const auto &[key, value] : o.values)
        cells << (value.kind == Kind::Text && value.text.isEmpty() ? QString() : kinded::comparable(value));
    return cells.join(QStringLiteral(" | "));
}

std::vector<FoundCase> foundCases()
{
    using R = kinded::Rule;
    const auto isNull = [](kinded::Node a, kinded::Node b) { return op(Op::IsNull, "", { std::move(a), std::move(b) }); };
    return {
        // A default written as a quoted number keeps the figure a number.
        { R::IsNullTakesTheKindOfItsFirstArgument, false,
            op(Op::Arith, "+", { isNull(col("数量"), txt("0")), isNull(col("单价"), txt("0")) }), "", "07/04/2023",
            "25.4567 | 100 | 3 | -1.4999 | 12.5 | 12.1234 | 10.99 | 7 | 7.5 | 3.0001" },
        // A default that cannot be a number leaves a text, as COALESCE's does,
        // so a report that shows '-' for a missing figure keeps printing.
        { R::IsNullTakesTheKindOfItsFirstArgument, false, isNull(col("数量"), txt("-")), "", "07/04/2023",
            "2 | - | 3 | -1.5 | 0 | 10.1234 | 1 | 2 | 7 | 0.0001" },
        // Codes typed as numbers find themselves, exactly at 20 digits; a code
        // that reads as no number is not found by a negated test either.
        { R::ATextBesideANumberIsAnExactNumber, true, op(Op::Compare, "=", { col("编码"), num("000123") }), "", "07/04/2023",
            "1 3 9" },
        { R::ATextBesideANumberIsAnExactNumber, true,
            op(Op::In, "", { col("编码"), num("000504"), num("0505"), num("00123") }), "", "07/04/2023", "1 2 3 8 9" },
        { R::ATextBesideANumberIsAnExactNumber, true, op(Op::Not, "非", { op(Op::Compare, "=", { col("编码"), num("505") }) }),
            "", "07/04/2023", "1 3 7 8 9 10" },
        { R::ATextBesideANumberIsAnExactNumber, true,
            op(Op::Between, "", { col("编码"), num("69012345678901234568"), num("69012345678901234568") }), "", "07/04/2023",
            "10" },
        { R::ATextBesideANumberIsAnExactNumber, true, op(Op::Compare, "<", { col("数量"), txt("abc") }), "", "07/04/2023",
            "refused" },
        // A branch that cannot be a number leaves a text; one that can is the number.
        { R::BranchesTakeTheHighestKindTheyConvertTo, false, op(Op::Coalesce, "", { col("数量"), txt("-") }), "",
            "07/04/2023", "2 | - | 3 | -1.5 | 0 | 10.1234 | 1 | 2 | 7 | 0.0001" },
        { R::BranchesTakeTheHighestKindTheyConvertTo, false,
            op(Op::Arith, "*", { op(Op::Coalesce, "", { col("数量"), txt("0") }), num("2") }), "", "07/04/2023",
            "4 | 0 | 6 | -3 | 0 | 20.2468 | 2 | 4 | 14 | 0.0002" },
        // The optional date filter holds for every row with its parameter blank.
        { R::ABlankTextBesideADateIsItsFirstDay, true,
            op(Op::Or, "OR",
                { op(Op::Compare, "=", { par("起"), txt("") }), op(Op::Compare, ">=", { col("时间"), par("起") }) }),
            "", "07/04/2023", "1 2 3 4 5 6 7 8 9 10" },
        { R::ABlankTextBesideADateIsItsFirstDay, true, op(Op::Compare, ">", { col("日期"), txt("") }), "", "07/04/2023",
            "1 2 4 5 6 7 9" },
        // A text parameter that is no date is refused inside a date function too.
        { R::ATextParameterIsReadAsADateInDateFunctions, false, op(Op::DateAdd, "", { num("1"), par("起") }),
            "2023年7月4日", "07/04/2023", "refused" },
        { R::ATextParameterIsReadAsADateInDateFunctions, true,
            op(Op::Compare, ">=", { op(Op::DateDiff, "", { par("起"), col("时间") }), num("1") }), "4.7.2023", "07/04/2023",
            "refused" },
        // A date beside a date-time compares as a date, not as its text.
        { R::ADateAndADateTimeCompareAsDates, true, op(Op::Compare, "<=", { col("时间"), par("止") }), "", "1900-01-01",
            "8" },
        { R::ADateAndADateTimeCompareAsDates, true,
            op(Op::Compare, "<", { col("日期"), op(Op::DateAdd, "", { num("1"), txt("07/04/2023") }) }), "", "07/04/2023",
            "1 5 7 8 9" },
    };
}

kinded::Unit unitOf(const FoundCase &c)
{
    kinded::Unit u;
    u.tree = c.tree;
    u.condition = c.condition;
    u.parameterValues = { QString::fromUtf8(c.textParameter), QStringLiteral("2.5"), QStringLiteral("123"),
        QString::fromUtf8(c.dateParameter) };
    return u;
}

TEST_P(ThreeWayTest, FoundInputsGiveTheAnswersWorkedByHand)
{
    const Settings s = Settings::fromEnvironment();
    for (const FoundCase &c : foundCases()) {
        const kinded::Unit unit = unitOf(c);
        const kinded::Outcome expected = kinded::evaluate(unit, rows);
        EXPECT_EQ(outcomeText(expected, c.condition), QString::fromUtf8(c.expected)) << "evaluator: " << unit.describe().toStdString();
        if (s.skipped.contains(c.rule))
            continue;
        QString fault;
        const kinded::Outcome engine = runOnEngine(unit, expected.kind, fault);
        EXPECT_TRUE(fault.isEmpty()) << unit.describe().toStdString() << "\n" << fault.toStdString();
        EXPECT_EQ(outcomeText(engine, c.condition), QString::fromUtf8(c.expected)) << unit.describe().toStdString();
    }
}

TAVOR_ENGINE_TEST_SUITE(ThreeWayTest);

} // namespace
