#pragma once

// Expressions of the report language built as typed trees over one sample
// table, printed as report text, and worked out by hand: an evaluator of the
// tree that follows the table of kinds below and knows nothing of either
// engine's SQL. The check in threeway_test.cpp runs each tree three ways (on
// SQLite, on PostgreSQL, here) and compares.
//
// The table of kinds, as report authors' own server has it:
// - a date ranks above a number, a number above a text; where two kinds meet,
//   the lower converts to the higher;
// - ISNULL has the kind of its first argument; COALESCE and CASE the highest
//   kind their branches convert to, a text when a literal branch cannot;
// - a text beside a number compares as an exact number for every operator;
//   a column value that reads as no number matches nothing, a literal or a
//   parameter that reads as none is refused;
// - a blank text beside a date is 1900-01-01 00:00; a text parameter is read
//   as a date wherever a date stands.

#include <QDateTime>
#include <QTimeZone>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kinded {

// The rules the generator may exercise, each by the constructs that depend on it.
enum class Rule {
    IsNullTakesTheKindOfItsFirstArgument,
    ATextBesideANumberIsAnExactNumber,
    BranchesTakeTheHighestKindTheyConvertTo,
    ABlankTextBesideADateIsItsFirstDay,
    ATextParameterIsReadAsADateInDateFunctions,
    ADateAndADateTimeCompareAsDates,
};
const char *ruleName(Rule rule);
std::optional<Rule> ruleNamed(const QString &name);

enum class Kind { Null, Text, Number, Date, Bool };

// A decimal held in units of 10^-16: exact for a product of four figures of
// four places, and for 20-digit codes.
using Decimal = __int128;
inline constexpr Decimal DecimalUnit = Decimal(10000000000000000LL);
std::optional<Decimal> product(Decimal a, Decimal b); // none past the range
std::optional<Decimal> readDecimal(const QString &text); // sign, digits, optional fraction
QString decimalText(Decimal d); // no trailing zeros, as a grid shows a number
// Rounded half away from zero to four places, as values are read from the book.
Decimal roundedToFour(Decimal d);

// A value of the evaluator. Bool with `unknown` set is SQL's third value.
struct Value
{
    Kind kind = Kind::Null;
    Decimal number = 0;
    QString text;
    QDateTime date; // UTC, read as a wall clock
    bool truth = false;
    bool unknown = false;

    static Value null() { return {}; }
    static Value ofNumber(Decimal d) { return { Kind::Number, d, {}, {}, false, false }; }
    static Value ofText(const QString &t) { return { Kind::Text, 0, t, {}, false, false }; }
    static Value ofDate(const QDateTime &d) { return { Kind::Date, 0, {}, d, false, false }; }
    static Value ofTruth(bool t) { return { Kind::Bool, 0, {}, {}, t, false }; }
    static Value ofUnknown() { return { Kind::Bool, 0, {}, {}, false, true }; }
    bool isNull() const { return kind == Kind::Null; }
};

// A date text as a report reads it: y-m-d with - / or ., or m/d/y, an optional
// time after a blank; nothing else.
std::optional<QDateTime> readDateText(const QString &text);
QString dateText(const QDateTime &d); // yyyy-MM-dd HH:mm:ss.zzz

// The sample table: its columns by the report's names and their kinds.
struct Column
{
    const char *name; // as the report names it, [样本.name]
    const char *database; // the table's column
    Kind kind;
};
inline constexpr std::array<Column, 7> Columns { {
    { "行", "RowNo", Kind::Number },
    { "数量", "Qty", Kind::Number },
    { "单价", "Price", Kind::Number },
    { "编码", "Code", Kind::Text },
    { "名称", "Name", Kind::Text },
    { "日期", "Day", Kind::Date },
    { "时间", "Stamp", Kind::Date },
} };
inline const QString SampleView = QStringLiteral("样本");
inline const QString SampleTable = QStringLiteral("KindSample");
// The table's statements for one engine, rows included.
QStringList sampleTableStatements(bool sqlite);
using Row = std::array<Value, Columns.size()>;

// The report's parameters: one of each type, named by its type here.
struct Parameter
{
    const char *name;
    const char *type;
};
inline constexpr std::array<Parameter, 4> Parameters { {
    { "起", "字符" },
    { "量", "实数" },
    { "数", "整数" },
    { "止", "日期" },
} };

// A node of the tree. `word` is a column's or parameter's name, a literal's
// text as written, an operator or a function name.
struct Node
{
    enum class Op {
        Column, Number, Text, Null, Param,
        Arith, Join, IsNull, Coalesce, Case, Abs, Round, Upper, DateAdd, DateDiff,
        Compare, In, Between, IsNullTest, Not, And, Or,
    };
    Op op = Op::Null;
    QString word;
    std::vector<Node> args;
    bool negated = false; // IN, BETWEEN, IS NULL
};
QString reportText(const Node &n);

// One generated input: the tree, the values its parameters are given, and
// whether it is a condition (a row filter) or a value (an output field).
struct Unit
{
    Node tree;
    std::array<QString, Parameters.size()> parameterValues;
    bool condition = false;
    QString describe() const; // the report text and parameter values
};

// Trees from `seed`, never exercising a rule in `skipped`.
class Generator
{
public:
    Generator(std::uint64_t seed, std::set<Rule> skipped);
    Unit next();

private:
    Node number(int depth);
    Node text(int depth);
    Node date(int depth);
    Node condition(int depth);
    Node numberLeaf();
    Node codeNumber();
    Node dateText();
    bool allowed(Rule r) const { return !m_skipped.contains(r); }
    int pick(int count);
    template<typename T, std::size_t N> const T &pickOf(const T (&items)[N]) { return items[pick(int(N))]; }

    std::mt19937_64 m_rng;
    std::set<Rule> m_skipped;
    bool m_textParameterIsADate = false;
    bool m_textParameterIsBlank = false;
};

// What the evaluator says of a unit over the rows: refused (with why), or the
// rows a condition holds for, or each row's value.
struct Outcome
{
    std::optional<QString> refused;
    std::set<int> rowsHeld; // by 行
    std::map<int, Value> values; // by 行
    Kind kind = Kind::Null;
    bool outOfRange = false; // a figure too large to work out exactly: not compared
};
Outcome evaluate(const Unit &unit, const std::vector<Row> &rows);
Kind kindOf(const Node &n, const Unit &unit);

// A value as the check compares it: NULL as ∅, a number rounded to four
// places, a date as dateText.
QString comparable(const Value &v);

} // namespace kinded
