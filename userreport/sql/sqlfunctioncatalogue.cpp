#include "userreport/sql/sqlfunctioncatalogue.h"

#include <algorithm>

namespace userreport {

namespace {

const QString Math = QStringLiteral("数学函数");
const QString Text = QStringLiteral("字符函数");
const QString Date = QStringLiteral("日期函数");
const QString Other = QStringLiteral("其他函数");

std::vector<SqlFunctionEntry> buildCatalogue()
{
    // `reads` has a letter per argument and `gives` one: N a number, C a
    // whole count, T a text, D a date, A as written.
    auto e = [](const char *name, const QString &cls, const char *syntax, const char *description,
                 const char *reads, char gives) {
        const auto kind = [](char c) {
            switch (c) {
            case 'N':
                return ArgumentKind::Number;
            case 'C':
                return ArgumentKind::Count;
            case 'T':
                return ArgumentKind::Text;
            case 'D':
                return ArgumentKind::Date;
            default:
                return ArgumentKind::AsIs;
            }
        };
        QList<ArgumentKind> kinds;
        for (const char *r = reads; *r; ++r)
            kinds << kind(*r);
        return SqlFunctionEntry { QString::fromUtf8(name), cls, QString::fromUtf8(syntax),
            QString::fromUtf8(description), kinds, kind(gives) };
    };
    // ATAN2 is an arc tangent and CHARINDEX finds its first argument in its
    // second; LOG is listed once.
    return {
        e("ABS", Math, "ABS(<Value>)", "返回指定数值Value的绝对值", "N", 'N'),
        e("ACOS", Math, "ACOS(<Value>)", "返回指定数值Value的反余弦值", "N", 'N'),
        e("ASIN", Math, "ASIN(<Value>)", "返回指定数值Value的反正弦值", "N", 'N'),
        e("ATAN", Math, "ATAN(<Value>)", "返回指定数值Value的反正切值", "N", 'N'),
        e("ATAN2", Math, "ATAN2(<Value1>,<Value2>)", "返回Value1/Value2的反正切值", "NN", 'N'),
        e("CEILING", Math, "CEILING(<Value>)", "返回大于或等于指定数值Value的最小整数值", "N", 'N'),
        e("COS", Math, "COS(<Value>)", "返回指定数值Value的余弦值", "N", 'N'),
        e("COT", Math, "COT(<Value>)", "返回指定数值Value的余切值", "N", 'N'),
        e("DEGREES", Math, "DEGREES(<Value>)", "将指定的弧度Value转换成角度", "N", 'N'),
        e("EXP", Math, "EXP(<Value>)", "返回指定数值Value的指数值", "N", 'N'),
        e("FLOOR", Math, "FLOOR(<Value>)", "返回小于或等于指定数值Value的最大整数值", "N", 'N'),
        e("LOG", Math, "LOG(<Value>)", "返回指定数值Value的对数值", "N", 'N'),
        e("LOG10", Math, "LOG10(<Value>)", "返回指定数值Value的以10为底的对数值", "N", 'N'),
        e("PI", Math, "PI()", "返回PI的值", "", 'N'),
        e("POWER", Math, "POWER(<Value1>,<Value2>)", "返回指定数值Value1的Value2次方", "NN", 'N'),
        e("RADIANS", Math, "RADIANS(<Value>)", "将指定的角度Value值转换成弧度", "N", 'N'),
        e("RAND", Math, "RAND(<Value>)", "返回指定数值Value为起始值的随机数", "", 'N'),
        e("ROUND", Math, "ROUND(<Value>,<len>)", "返回指定数值Value的四舍五入数,精确到len位", "NC", 'N'),
        e("SIN", Math, "SIN(<Value>)", "返回指定数值Value的正弦值", "N", 'N'),
        e("SQUARE", Math, "SQUARE(<Value>)", "返回指定数值Value的平方值", "N", 'N'),
        e("SQRT", Math, "SQRT(<Value>)", "返回指定数值Value的平方根", "N", 'N'),
        e("TAN", Math, "TAN(<Value>)", "返回指定数值Value的正切值", "N", 'N'),
        e("ASC", Text, "ASC(<string>)", "返回指定string的首个字符的ASCII码", "T", 'N'),
        e("CHARINDEX", Text, "CHARINDEX(<string1>,<string2>)",
            "返回字符串string1在指定的字符串string2中的开始位置", "TT", 'N'),
        e("LEFT", Text, "LEFT(<string>,<length>)",
            "返回从字符串string左边第一个字符开始，长度为length的子字符串", "TC", 'T'),
        e("LENGTH", Text, "LENGTH(<string>)", "返回指定字符串string的长度", "T", 'N'),
        e("LOWER", Text, "LOWER(<string>)", "将指定字符串string转换成小写", "T", 'T'),
        e("LTRIM", Text, "LTRIM(<string>)", "返回去除头部空格的string的字符串", "T", 'T'),
        e("REPLACE", Text, "REPLACE(<string1>,<string2>,<string3>)",
            "将指定字符串string1中的子字符串string2替换为字符串string3", "TTT", 'T'),
        e("REVERSE", Text, "REVERSE(<string>)", "颠倒指定字符串string", "T", 'T'),
        e("RIGHT", Text, "RIGHT(<string>,<length>)",
            "返回从字符串string右边第一个字符开始，长度为length的子字符串", "TC", 'T'),
        e("RTRIM", Text, "RTRIM(<string>)", "返回去除尾部空格的string的字符串", "T", 'T'),
        e("SPACE", Text, "SPACE(<n>)", "增加n个空格字符", "N", 'T'),
        e("STUFF", Text, "STUFF(<string1>,<start>,<length>,<string2>)",
            "删除指定字符串string1中开始位置为start,长度为length的子字符串，再在位置start插入字符串string2", "TCCT", 'T'),
        e("SUBSTRING", Text, "SUBSTRING(<string>,<pos>,<length>)",
            "返回指定的string从pos位置开始,长度为length的子字符串", "TCC", 'T'),
        e("UPPER", Text, "UPPER(<string>)", "将指定字符串string转换成大写", "T", 'T'),
        e("DATEADD", Date, "DATEADD(<datepart>,<n>,<date>)",
            "将指定日期date中的datepart部分增加n，再返回日期", "ACD", 'D'),
        e("DATEDIFF", Date, "DATEDIFF(date1,date2)", "返回日期date1与日期date2之间的相差天数", "DD", 'N'),
        e("DATEPART", Date, "DATEPART(datepart,date)", "返回指定日期date中的datepart部分", "AD", 'N'),
        e("DAY", Date, "DAY(date)", "返回指定日期date中的日部分", "D", 'N'),
        e("GETDATE", Date, "GETDATE()", "返回当前系统日期", "", 'D'),
        e("MONTH", Date, "MONTH(date)", "返回指定日期date中的月部分", "D", 'N'),
        e("YEAR", Date, "YEAR(date)", "返回指定日期date中的年部分", "D", 'N'),
        e("dbo.UserCompareNumber", Other, "dbo.UserCompareNumber(<number1>,<number2>)",
            "对比两个实数,如number1=number2返回0,如number1>number2返回1,如number1<number2返回-1", "NN", 'N'),
        e("dbo.UserCompareString", Other, "dbo.UserCompareString(<string1>,<string2>)",
            "对比两个字符串,如string1=string2返回0,如string1>string2返回1,如string1<string2返回-1", "TT", 'N'),
        e("dbo.NoUpUserCompareString", Other, "dbo.NoUpUserCompareString(<string1>,<string2>)",
            "不区分大小写地对比两个字符串,如string1=string2返回0,如string1>string2返回1,如string1<"
            "string2返回-1", "TT", 'N'),
        e("dbo.UserCompareDate", Other, "dbo.UserCompareDate(<date1>,<date2>)",
            "对比两个日期,如date1=date2返回0,如date1>date2返回1,如date1<date2返回-1", "DD", 'N'),
        e("ISNULL", Other, "ISNULL(<Expr>,<value>)", "当Expr是空值时返回value否则返回原值Expr", "", 'A'),
        e("CASE", Other, "CASE expr WHEN when_1 THEN result_1 [ ...n ] Else Other End ",
            "当表达式expr 是When_1时返回Result_1 是When_2时返回Result_2 ... 其他值时返回Other", "", 'A'),
        e("dbo.NumberQuery2", Other, "dbo.NumberQuery2(<d1>,<d2>,<value1>,<value2>)",
            "当日期d2<d1时 返回value1,否则返回value2", "DDNN", 'N'),
        e("dbo.NumberQuery1", Other, "dbo.NumberQuery1(<d1>,<d2>,<d3>,<value1>,<value2>)",
            "当日期d3>=d1并且d3<=d2时 返回value1,否则返回value2", "DDDNN", 'N'),
    };
}

// How the engines we run on call a function with the old server's meaning:
// SQLite's spelling, then PostgreSQL's (one for both when alone). Each is one
// function of the book (the schema on PostgreSQL, reportfunctions.cpp on
// SQLite) or of the engine, called once with its arguments as read: the
// statement grows by one call per call, whatever the kinds.
struct EngineSpelling
{
    const char *name;
    const char *sqlite;
    const char *postgres = nullptr;
};

const EngineSpelling EngineSpellings[] = {
    // The simple case mapping, whatever the locale or the collation.
    { "UPPER", "SimpleUpper(%1)" },
    { "LOWER", "SimpleLower(%1)" },
    // NULL outside the domain: SQLite's math functions answer so by
    // themselves, PostgreSQL would stop the statement. LOG is the natural one.
    { "LOG", "LN(%1)", "ReportLog(%1)" },
    { "LOG10", "LOG10(%1)", "ReportLog10(%1)" },
    { "SQRT", "SQRT(%1)", "ReportSqrt(%1)" },
    { "ACOS", "ACOS(%1)", "ReportAcos(%1)" },
    { "ASIN", "ASIN(%1)", "ReportAsin(%1)" },
    // A negative number to a fractional power, and 0 to a negative one, have
    // no value; results beyond a double are NULL and those below its least 0.
    { "POWER", "ReportPower(%1,%2)" },
    // A double, as the old server's.
    { "SQUARE", "ReportPower(%1,2)" },
    { "EXP", "ReportExp(%1)" },
    { "DEGREES", "ReportDegrees(%1)" },
    // COT(0) is NULL, not an infinity.
    { "COT", "ReportCot(%1)" },
    // The place of the first argument in the second, from 1; 0 when it is not there.
    { "CHARINDEX", "INSTR(%2,%1)", "STRPOS(%2,%1)" },
    // The empty text has no first character: NULL, as SQLite's UNICODE gives.
    { "ASC", "UNICODE(%1)", "ASCII(NULLIF(%1,''))" },
    // The old server's seed gives a repeatable number; here every call draws anew.
    { "RAND", "((RANDOM() & 1073741823) / 1073741824.0)", "RANDOM()" },
    // A count below 0 takes no character (PostgreSQL would count from the other end).
    { "LEFT", "LeftText(%1,%2)" },
    { "RIGHT", "RightText(%1,%2)" },
    // Half away from zero at that many places of the exact decimal, negative places to tens.
    { "ROUND", "ReportRound(%1,%2)", "ROUND(%1,%2)" },
    // The old server's: no text for a negative count, a fraction dropped;
    // none beyond the 8,000 characters its texts hold.
    { "SPACE", "ReportSpace(%1)" },
    // The old server's: NULL for a start outside the text or a negative length.
    { "STUFF", "ReportStuff(%1,%2,%3,%4)" },
    // Characters from `start` on, those before the first counting; none for a negative length.
    { "SUBSTRING", "ReportSubstring(%1,%2,%3)" },
};

const QString PairSeparator = QStringLiteral(" >> ");

} // namespace

const std::vector<SqlFunctionEntry> &SqlFunctionCatalogue::entries()
{
    static const std::vector<SqlFunctionEntry> catalogue = [] {
        std::vector<SqlFunctionEntry> built = buildCatalogue();
        for (SqlFunctionEntry &e : built)
            for (const EngineSpelling &s : EngineSpellings)
                if (e.Name == QLatin1String(s.name)) {
                    e.Sqlite = QString::fromUtf8(s.sqlite);
                    e.Postgres = QString::fromUtf8(s.postgres ? s.postgres : s.sqlite);
                }
        return built;
    }();
    return catalogue;
}

const SqlFunctionEntry *SqlFunctionCatalogue::find(const QString &name)
{
    for (const SqlFunctionEntry &e : entries())
        if (e.Name == name)
            return &e;
    return nullptr;
}

const SqlFunctionEntry *SqlFunctionCatalogue::findCalled(const QString &name)
{
    for (const SqlFunctionEntry &e : entries())
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool SqlFunctionCatalogue::offers(const QString &name)
{
    // Sum, AVG, Count, Max and Min are the output step's totals; COALESCE is
    // what ISNULL becomes, NULLIF and CAST read alike on every engine.
    static const char *const beside[] = { "SUM", "AVG", "COUNT", "MAX", "MIN", "COALESCE", "NULLIF", "CAST" };
    for (const char *b : beside)
        if (name.compare(QLatin1String(b), Qt::CaseInsensitive) == 0)
            return true;
    return findCalled(name) != nullptr;
}

QStringList SqlFunctionCatalogue::namesOf(const QString &className)
{
    QStringList names;
    for (const SqlFunctionEntry &e : entries())
        if (className == AllFunctionsClass || e.Class == className)
            names << e.Name;
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

int argumentCount(const QString &syntax)
{
    const qsizetype open = syntax.indexOf(u'(');
    const qsizetype close = syntax.indexOf(u')');
    if (open < 0 || close < 0 || close <= open + 1)
        return 0;
    return int(syntax.mid(open + 1, close - open - 1).count(u',')) + 1;
}

QString functionCallText(const QString &name, const QStringList &arguments)
{
    return name + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QStringLiteral(") ");
}

QString casePairLine(const QString &value, const QString &result)
{
    return value + PairSeparator + result;
}

std::pair<QString, QString> splitCasePair(const QString &line, bool trimmed)
{
    const qsizetype at = line.indexOf(PairSeparator);
    QString value = at < 0 ? line : line.left(at);
    QString result = at < 0 ? QString() : line.mid(at + PairSeparator.size());
    if (trimmed)
        return { value.trimmed(), result.trimmed() };
    return { value, result };
}

QString caseText(const QString &when, const QStringList &pairLines, const QString &other)
{
    QString out = QStringLiteral(" CASE  ") + when + QLatin1Char(' ');
    for (const QString &line : pairLines) {
        const auto [value, result] = splitCasePair(line, false);
        out += QStringLiteral(" When ") + value + QStringLiteral(" then ") + result;
    }
    return out + QStringLiteral(" else  ") + other + QStringLiteral(" end ");
}

QString caseFieldsMessage(const QString &when, const QString &other, int pairCount)
{
    if (when.trimmed().isEmpty())
        return QStringLiteral("When参数不能为空");
    if (other.trimmed().isEmpty())
        return QStringLiteral("其他值返回参数不能为空");
    if (pairCount == 0)
        return QStringLiteral("条件取值表不能为空");
    return QString();
}

} // namespace userreport
