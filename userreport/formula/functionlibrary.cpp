/*
 * Keeps the list of functions a formula may call and runs them by name. The fixed table is loaded
 * first, then, if a data module is given, the rows of a database table. A name is looked up
 * without regard to case and yields an index, the entry there yields an id, and the id alone
 * decides what runs: the business handler for ids in its range, the built-in functions for the
 * rest. A call can be made by name each time, or bound once so that later runs skip the lookup.
 * Both ways start from the same default result.
 */
#include "userreport/formula/functionlibrary.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/formula/builtinfunctions.h"
#include "userreport/formula/reportscope.h"

namespace userreport {

namespace {

// Only the id is used to run a call; the texts describe the function.
struct BuiltIn
{
    int id;
    const char16_t *name;
    const char16_t *className;
    const char16_t *syntax;
    const char16_t *description;
};

// An id is not a position in the list: AVG has id 3 but is the first entry. Changing an id here
// changes which function the name runs.
const BuiltIn builtIns[] = {
    { 3, u"AVG", u"统计函数", u"AVG(<Value>)", u"平均值" },
    { 4, u"COUNT", u"统计函数", u"COUNT(<Value>)", u"求计数" },
    { 5, u"SUM", u"统计函数", u"SUM(<Value>)", u"求和" },
    { 6, u"MAX", u"统计函数", u"MAX(<Value>)", u"最大值" },
    { 7, u"MIN", u"统计函数", u"MIN(<Value>)", u"最小值" },
    { 20, u"FORMATDATETIME", u"字符函数", u"FORMATDATETIME(<S>,<D>)", u"按指定S格式返回日期的字符串" },
    { 21, u"FORMATFLOAT", u"字符函数", u"FORMATFLOAT(<S>,<N>)", u"按指定S格式返回数值N的字符串" },
    { 22, u"FORMATTEXT", u"字符函数", u"FORMATTEXT(<S1>,<S2>)", u"按指定S1格式返回字符串S2的字符串" },
    { 23, u"LENGTH", u"字符函数", u"LENGTH(<S>)", u"返回字符串S的长度" },
    { 24, u"LOWERCASE", u"字符函数", u"LOWERCASE(<S>)", u"将S大写字符数据转换为小写字符数据后返回" },
    { 25, u"TRIM", u"字符函数", u"TRIM(<S>)", u"去除S字符串的首尾空格后返回" },
    { 26, u"UPPERCASE", u"字符函数", u"UPPERCASE(<S>)", u"将S小写字符数据转换为大写字符数据后返回" },
    { 27, u"POS", u"字符函数", u"POS(<S>,<SubS>)", u"返回字符串S中出现Subs的起始位置" },
    { 28, u"SUBSTRING", u"字符函数", u"SUBSTRING(<S>,<N1>,<N2>)", u"返回字符串S从N1起长度为N2的字符串" },
    { 29, u"LTRIM", u"字符函数", u"LTRIM(<S>)", u"将字符串S的前面空格去除后返回" },
    { 30, u"RTRIM", u"字符函数", u"RTRIM(<S>)", u"将字符串S的后面空格去除后返回" },
    { 31, u"SPACE", u"字符函数", u"SPACE(<N>)", u"返回N个空格字符串" },
    { 40, u"DAYOF", u"日期函数", u"DAYOF(<D>)", u"求日期的天的序号" },
    { 41, u"MONTHOF", u"日期函数", u"MONTHOF(<D>)", u"求第几月份" },
    { 42, u"NAMECASE", u"字符函数", u"", u"" },
    { 43, u"STRTODATE", u"日期函数", u"STRTODATE(<S>)", u" 转换成日期" },
    { 44, u"STRTOTIME", u"日期函数", u"STRTOTIME(<S>)", u"字符转换成日期时间" },
    { 45, u"YEAROF", u"日期函数", u"YEAROF(<D>)", u"日期的年份" },
    { 60, u"ABS", u"数学函数", u"ABS(<N>)", u"返回指定数值N的绝对值" },
    { 61, u"ACOS", u"数学函数", u"ACOS(<N>)", u"返回指定数值N的反余弦值" },
    { 62, u"ASIN", u"数学函数", u"ASIN(<N>)", u"返回指定数值N的反正弦值" },
    { 63, u"ATAN", u"数学函数", u"ATAN(<N>)", u"返回指定数值N的反正切值" },
    { 64, u"ATAN2", u"数学函数", u"ATAN2(<N>)", u"返回指定数值N的反正切值" },
    { 65, u"CEILING", u"数学函数", u"CEILING(<N>)", u"返回大于或等于指定数值的最小整数值" },
    { 66, u"COS", u"数学函数", u"COS(<N>)", u"返回指定数值N的余弦值" },
    { 67, u"COT", u"数学函数", u"COT(<N>)", u"返回指定数值的余切值" },
    { 68, u"DEGREES", u"数学函数", u"DEGREES(<N>)", u"将指定数据N的弧度转换成角度" },
    { 69, u"EXP", u"数学函数", u"EXP(<N>)", u"返回指定数值N的指数值" },
    { 70, u"FLOOR", u"数学函数", u"FLOOR(<N>)", u"返回小于或等于指定数值的最大整数值" },
    { 71, u"LOG", u"数学函数", u"LOG(<N>)", u"返回指定数值N的对数值" },
    { 72, u"LOG10", u"数学函数", u"LOG10(<N>)", u"返回指定数值N的对数值" },
    { 73, u"PI", u"数学函数", u"PI()", u"返回PI的值" },
    { 74, u"POWER", u"数学函数", u"POWER(<N1>,<N2>)", u"返回指定数值N1的N2次方" },
    { 75, u"RADIANS", u"数学函数", u"RADIANS(<N>)", u"返回指定的角度值N的弧度值" },
    { 76, u"RAND", u"数学函数", u"RAND(<N>)", u"返回指定数值为起始值N的随机数" },
    { 77, u"ROUND", u"数学函数", u"ROUND(<N1>,<N2>)", u"返回指定数值N1中的取N2位小数位的四舍五入数值" },
    { 78, u"SIN", u"数学函数", u"SIN(<N>)", u"返回指定数值N的正弦值" },
    { 79, u"SQUARE", u"数学函数", u"SQUARE(<N>)", u"返回指定数值N的平方值" },
    { 80, u"SQRT", u"数学函数", u"SQRT(<N>)", u"返回指定数值N的平方根" },
    { 81, u"TAN", u"数学函数", u"TAN(<N>)", u"返回指定数值N的正切值" },
    { 85, u"MAXNUM", u"其他函数", u"MAXNUM(<Value1>,<Value2>)", u"取大值" },
    { 86, u"MINNUM", u"其他函数", u"MINNUM(<Value1>,<Value2>)", u"取小值" },
};

// Both storing and finding a name go through this key, so "Sum" and "SUM" reach the same entry.
QString nameKey(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

TKvFunctionLibrary::TKvFunctionLibrary()
{
    addBuiltIns();
}

// The built-ins must be added before the rows: AddFunction lets the first holder of a name keep
// it, so a row named like a built-in is listed but never replaces it in a lookup.
TKvFunctionLibrary::TKvFunctionLibrary(TdmPrintStyle &dataModule)
{
    addBuiltIns();
    dataModule.OpenSQL(QStringLiteral("Select * from MAKEREPORTDEFINDFUNTION"), true);
    platform::Query &q = dataModule.qryTmp();
    for (q.First(); !q.Eof(); q.Next()) {
        AddFunction(q.FieldByName(QStringLiteral("Function_Id"))->AsInteger(),
            q.FieldByName(QStringLiteral("Function_Name"))->AsString(),
            q.FieldByName(QStringLiteral("Class_Name"))->AsString(),
            q.FieldByName(QStringLiteral("Syntax"))->AsString(),
            q.FieldByName(QStringLiteral("Description"))->AsString());
    }
}

void TKvFunctionLibrary::addBuiltIns()
{
    for (const BuiltIn &b : builtIns)
        AddFunction(b.id, QString::fromUtf16(b.name), QString::fromUtf16(b.className), QString::fromUtf16(b.syntax),
            QString::fromUtf16(b.description));
}

void TKvFunctionLibrary::AddFunction(int id, const QString &name, const QString &className, const QString &syntax,
    const QString &description)
{
    auto f = std::make_unique<TRepFunction>();
    f->Function_Id = id;
    f->Function_Name = name;
    f->Class_Name = className;
    f->Syntax = syntax;
    f->Description = description;
    // An already known name keeps its index; a new one gets Count(), which is the position the
    // entry is about to take, so this must run before the push_back. If SUM is at index 2, a later
    // "sum" is appended to the list while the name still leads to 2.
    m_byName.insert(nameKey(name), m_byName.value(nameKey(name), Count()));
    m_functions.push_back(std::move(f));
    // Failed lookups are remembered as -1, and one of them may be the name just added.
    m_bySpelling.clear();
}

// Remembers results by exact spelling, so a repeated name costs one hash lookup and no case
// folding. Although const, it changes m_bySpelling.
int TKvFunctionLibrary::IndexOf(const QString &name) const
{
    const auto seen = m_bySpelling.constFind(name);
    if (seen != m_bySpelling.constEnd())
        return *seen;
    // -1 stands for an unknown name and is remembered like any index; callers test for a negative
    // value.
    const int index = m_byName.value(nameKey(name), -1);
    // Bounded: formulas built from user text could otherwise grow it without end.
    if (m_bySpelling.size() >= 1024)
        m_bySpelling.clear();
    m_bySpelling.insert(name, index);
    return index;
}

// The return value says whether the id belongs to the business range, not whether a figure was
// produced. While aggregates are being registered, without a handler, or when the handler returns
// nothing, the result keeps what the caller put there and the answer is still true, so the
// built-ins are not tried.
bool TKvFunctionLibrary::callBusiness(int id, const FormulaArgs &args, ReportScope &scope, FormulaValue &result) const
{
    if (id < FirstBusinessFunctionId || id > LastBusinessFunctionId)
        return false;
    // Registering aggregates reads no data yet: a business function would
    // query the database for nothing.
    if (m_business && !scope.registeringAggregates()) {
        if (std::optional<FormulaValue> v = m_business(id, args, scope))
            result = *v;
    }
    return true;
}

// False means the name is unknown, and the result is then untouched. True means the call was
// dispatched, even if the function left the default in place.
bool TKvFunctionLibrary::CallFunction(
    ReportScope &scope, const QString &name, const FormulaArgs &args, FormulaValue &result) const
{
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    const int id = Function(index).Function_Id;
    // Replaces whatever the evaluator's slot still held. The default is the text "0", not the
    // number: it adds to a number as 0, but added to another text it is joined, so "0" and "5"
    // give "05".
    result = FormulaValue(QStringLiteral("0"));
    if (!callBusiness(id, args, scope, result))
        callBuiltInFunction(id, args, scope, result);
    return true;
}

// A call whose name is already resolved to an id. The id is copied, so functions added later do
// not disturb it, but the library and the scope are held by reference and must outlive this
// object.
class TKvFunctionLibrary::Bound final : public BoundCall
{
public:
    Bound(const TKvFunctionLibrary &library, ReportScope &scope, int id, const FormulaPrograms &programs)
        : m_library(library)
        , m_scope(scope)
        , m_id(id)
        , m_builtIn(id, programs)
    {
    }
    // Rejects a temporary library at compile time, since m_library would refer to an object that
    // is soon destroyed.
    Bound(TKvFunctionLibrary &&, ReportScope &, int, const FormulaPrograms &) = delete;

    // Follows the same steps as CallFunction after its lookup, so a formula gives the same value
    // bound or not; keep the two in step. Whether aggregates are being registered is asked at
    // every run, not fixed at binding, so one bound call serves both phases.
    void run(const FormulaArgs &args, const FormulaPrograms &programs, FormulaValue &result) const override
    {
        result = FormulaValue(QStringLiteral("0"));
        if (!m_library.callBusiness(m_id, args, m_scope, result))
            m_builtIn.call(args, programs, m_scope, result);
    }

private:
    const TKvFunctionLibrary &m_library;
    ReportScope &m_scope;
    int m_id;
    BuiltInCall m_builtIn;
};

// Null for an unknown name leaves the call to the handlers, so binding itself does not fail on it.
std::shared_ptr<const BoundCall> TKvFunctionLibrary::BindFunction(
    ReportScope &scope, const QString &name, const FormulaPrograms &programs) const
{
    const int index = IndexOf(name);
    if (index < 0)
        return nullptr;
    return std::make_shared<const Bound>(*this, scope, Function(index).Function_Id, programs);
}

} // namespace userreport
