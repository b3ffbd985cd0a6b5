/*
 * Turns a string of fuzz bytes into report text and runs that text through the translator for
 * three dialects, looking for failures other than a refusal. The bytes are spent as a stream of
 * small choices, shared between the text generator and the builder of whole reports, so the order
 * of draws decides what comes out. The single-expression check translates against one fixed query
 * and has the lexer read the result back; the report check builds a fresh query per input and
 * measures its statement. A platform::Exception counts as a refusal and moves on to the next
 * dialect, while other exceptions escape to the caller.
 */
#include "tests/userreport/fuzz/exprfuzzcheck.h"

#include "platform/exception.h"
#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/sqlgenerator.h"
#include "userreport/sql/sqllexer.h"

#include <memory>

namespace exprfuzz {

namespace {

using namespace userreport;

// The bytes read one at a time; past their end every choice is 0.
class Choices
{
public:
    // Keeps the pointer without copying, so the bytes must outlive this object.
    Choices(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    // Spends one byte and gives 0 to count - 1: byte 200 with a count of 17 gives 200 % 17 = 13.
    // The count must be above 0, and one over 256 would leave its upper choices out of reach.
    int next(int count) { return m_at < m_size ? int(m_data[m_at++] % unsigned(count)) : 0; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The first entry is what an input that has run out falls back to when no output fields may be
// named, so it should stay a plain, valid reference. The names here pair with the parameters and
// the field 合计 that query() sets up; 无此视图 is a view that neither query() nor reportFor() adds.
const char *const Leaves[] = { "[商品.名称]", "[商品.数量]", "[商品.日期]", "[查询结果.合计]", "[无此视图.x]", "参数(\"s\")",
    "参数(\"n\")", "参数(\"d\")", "1", "-2.5", "1e300", "'%奶%'", "''", "'it''s'", "E'a\\'\\\\'", "$$a'b$$", "$t$x$t$",
    "U&'\\4E2D'", "U&'!4E2D' UESCAPE '!'", "\"x\"", "NULL", "'2023/7/3'", "'07/03/2023'", "'2023-07-03 10:00'",
    "'no date'", "N'药'", "x.y" };
const char *const Functions[] = { "ABS", "UPPER", "LOWER", "LEFT", "SUBSTRING", "ROUND", "ISNULL", "NULLIF", "COALESCE",
    "DATEADD", "DATEPART", "YEAR", "LENGTH", "REPLACE", "POWER", "SUM", "pg_sleep", "\"UPPER\"",
    "U&\"!0070g_sleep\" UESCAPE '!'", "current_setting", "dbo.UserCompareNumber" };
// Word operators carry their own blanks so they cannot fuse with a neighbouring name. The signs
// carry none: `-` followed by an empty blank and the leaf `-2.5` prints `--2.5`, which begins a
// line comment.
const char *const Binary[] = { "+", "-", "*", "/", "%", "||", "=", "<>", "<", ">=", " and ", " or ", " 并且 ", " 或者 ",
    " like ", " 类似 ", " not like ", " ilike " };
// The line comment must keep its line break, or it would swallow the rest of the expression. The
// empty blank comes first so that exhausted input adds nothing.
const char *const Blanks[] = { "", " ", "  ", "\r\n", "\u3000", "/* c */", "/* a /* b */ */", "-- x\n", "\t" };

// Prints text directly while recursing and keeps no tree; the choices are drawn as the text is put
// together.
class Generator
{
public:
    // `fields`: output fields 字段0 ... a leaf may name.
    explicit Generator(Choices &c, int fields = 0)
        : m_c(c)
        , m_fields(fields)
    {
    }

    // Recursion ends in two ways: past depth 6 a leaf is forced, and once the bytes run out each
    // shape drawn is 0, also a leaf.
    QString expression(int depth)
    {
        // 17 shapes, 0 to 16, with 16 reaching the default branch; a new case needs this count
        // raised. At forced leaves no byte is spent on the shape.
        const int shape = depth > 6 ? 0 : m_c.next(17);
        // Drawn for every shape, even those that do not print it, so moving this line changes what
        // existing inputs stand for.
        const QString b = QString::fromUtf8(Blanks[m_c.next(int(std::size(Blanks)))]);
        switch (shape) {
        case 0:
        case 1:
        case 2:
            // With no fields the second draw is skipped. With fields and no bytes left it
            // succeeds, so the leaf becomes [字段0].
            if (m_fields > 0 && m_c.next(3) == 0)
                return b + fieldReference();
            return b + QString::fromUtf8(Leaves[m_c.next(int(std::size(Leaves)))]);
        case 3:
        case 4: {
            const QString name = QString::fromUtf8(Functions[m_c.next(int(std::size(Functions)))]);
            QStringList arguments;
            // Zero to three arguments whatever the function takes, so calls with a wrong number of
            // arguments are part of the input.
            const int count = m_c.next(4);
            // These two take a date part first; a random expression in that place would rarely be
            // one.
            if (name == QLatin1String("DATEADD") || name == QLatin1String("DATEPART"))
                arguments << QStringLiteral("day");
            for (int i = 0; i < count; ++i)
                arguments << expression(depth + 1);
            return b + name + pick({ "", "/* c */", "/* a /* b */ */" }) + QLatin1Char('(') + arguments.join(QLatin1Char(','))
                + QLatin1Char(')');
        }
        case 5:
        case 6:
        case 7:
            // No brackets are added, so the text can group differently from the calls that printed
            // it: `1`, `*` and a right side of `1+1` print `1*1+1`, which groups as (1*1)+1.
            return expression(depth + 1) + b + QString::fromUtf8(Binary[m_c.next(int(std::size(Binary)))])
                + expression(depth + 1);
        case 8:
            return b + QStringLiteral("CASE WHEN ") + expression(depth + 1) + QStringLiteral(" THEN ")
                + expression(depth + 1) + (m_c.next(2) ? QStringLiteral(" ELSE ") + expression(depth + 1) : QString())
                + QStringLiteral(" END");
        case 9:
            return b + QStringLiteral("CAST(") + expression(depth + 1) + QStringLiteral(" AS ")
                + pick({ "VARCHAR(20)", "INT", "double precision", "DATE", "regclass" })
                + QLatin1Char(')');
        case 10:
            return expression(depth + 1) + QStringLiteral("::")
                + pick({ "text", "numeric(10,2)", "double precision" });
        case 11:
            return expression(depth + 1) + QStringLiteral(" COLLATE ")
                + pick({ "\"C\"", "pg_catalog.\"C\"", "\"de_DE\"" });
        case 12:
            return b + QLatin1Char('(') + expression(depth + 1) + QLatin1Char(')');
        case 13:
            return expression(depth + 1) + QStringLiteral(" like any (") + expression(depth + 1) + QStringLiteral(", ")
                + expression(depth + 1) + QStringLiteral(")");
        case 14:
            return expression(depth + 1)
                + pick({ " is null", " 是空值", " 非空值", " is not null" });
        case 15:
            return b + QStringLiteral("(SELECT ") + expression(depth + 1) + QStringLiteral(" FROM ")
                + pick({ "V_GOODS", "pg_settings", "\"Operator\"" })
                + QLatin1Char(')');
        default:
            return repeated(depth);
        }
    }

private:
    // Needs m_fields above 0, since the draw divides by it. Any field may be named, including the
    // one being written or a later one, so references can form a cycle.
    QString fieldReference()
    {
        const int k = m_c.next(m_fields);
        return m_c.next(2) ? QStringLiteral("[查询结果.字段%1]").arg(k) : QStringLiteral("[字段%1]").arg(k);
    }

    // One form many times over, long enough to reach the depth, nesting and
    // length bounds: nested around an expression or chained after it.
    QString repeated(int depth)
    {
        // Ranges from 0 to 510, or 4000 to 4510 when the third draw is 0. Exhausted input gives 0
        // + 0 + 4000, so the single byte 16 already produces a leaf inside 4000 pairs of brackets.
        const int n = m_c.next(256) + m_c.next(256) + (m_c.next(8) == 0 ? 4000 : 0);
        // Drawn before the form is chosen, and may itself be a repeated form one level down, so
        // lengths can add up over several levels.
        const QString x = expression(depth + 1);
        switch (m_c.next(10)) {
        case 0:
            return QStringLiteral("(").repeated(n) + x + QStringLiteral(")").repeated(n);
        case 1:
            return QStringLiteral("ABS(").repeated(n) + x + QStringLiteral(")").repeated(n);
        case 2:
            return x + QStringLiteral("=1").repeated(n);
        case 3:
            return x + QStringLiteral("::int").repeated(n);
        case 4:
            return QStringLiteral("NOT ").repeated(n) + x;
        case 5:
            return x + QStringLiteral(" IN (1)").repeated(n);
        case 6:
            return x + QStringLiteral("+1").repeated(n);
        case 7:
            return QStringLiteral("DATEPART(week, ").repeated(n) + x + QStringLiteral(")").repeated(n);
        case 8:
            return x + QStringLiteral("-1+参数(\"n\")").repeated(n);
        default: {
            if (m_fields == 0)
                return x + QStringLiteral(" like 'a'").repeated(n);
            // Here the text is made of references alone and x is left out; when n is 0 the result
            // is an empty text.
            QStringList references;
            for (int k = 0; k < n; ++k)
                references << fieldReference();
            return references.join(pick({ "+", " || ", "," }));
        }
        }
    }

    QString pick(std::initializer_list<const char *> words)
    {
        return QString::fromUtf8(words.begin()[m_c.next(int(words.size()))]);
    }

    // Held by reference because reportFor() draws from the same stream between expressions.
    Choices &m_c;
    int m_fields;
};

// Answers for two columns whatever the view, and gives none for others such as 数量, so both
// outcomes of a lookup are exercised. columnKind() is asked by the names that columnName()
// returns, Name and Day, not by the report's names.
class Catalogue : public ColumnCatalogue
{
public:
    std::optional<QString> columnName(const QString &, const QString &cname) override
    {
        if (cname == QStringLiteral("名称"))
            return QStringLiteral("Name");
        if (cname == QStringLiteral("日期"))
            return QStringLiteral("Day");
        return std::nullopt;
    }
    ColumnKind columnKind(const QString &, const QString &column) override
    {
        return column == QStringLiteral("Name") ? ColumnKind::Text
            : column == QStringLiteral("Day")   ? ColumnKind::Date
                                                : ColumnKind::Other;
    }
};

class Quiet : public TranslationMessages
{
public:
    void unknownReference(const QString &) override { }
};

// Declares the names that the 参数 leaves use; renaming one here would leave its leaf without a
// declaration. All three types, the date included, get the value 1.
void addParameters(TRepQuery &q)
{
    for (const auto &[name, type] : { std::pair { "s", "字符" }, { "n", "实数" }, { "d", "日期" } }) {
        auto p = std::make_unique<TRepParameter>();
        p->Name = QString::fromUtf8(name);
        p->DataType = QString::fromUtf8(type);
        p->Value = QStringLiteral("1");
        q.Parameters.add(std::move(p));
    }
}

// Built on the first call and kept until the process ends, so every text is translated against the
// same definitions without rebuilding them per input.
TRepQuery &query()
{
    static TRepQuery *q = [] {
        auto *r = new TRepQuery;
        auto v = std::make_unique<TRepView>();
        v->Alias = QStringLiteral("商品");
        v->View_Id = QStringLiteral("V_GOODS");
        r->Views.add(std::move(v));
        auto f = std::make_unique<TRepField>();
        f->View_Alias = UserFieldAlias;
        f->EName = QStringLiteral("[商品.数量]*2");
        f->AggeRate = QStringLiteral("合计");
        f->OutputName = QStringLiteral("合计");
        r->Fields.add(std::move(f));
        addParameters(*r);
        r->assignSqlAliases();
        return r;
    }();
    return *q;
}

// The empty entry stands twice so that a field without a total is the likeliest choice, and first
// so that exhausted input chooses it.
const char *const Totals[] = { "", "", "合计", "计数", "最大" };

const ReportDialect *const Dialects[] = { &ReportDialect::original(), &ReportDialect::forEngine(platform::Engine::SQLite),
    &ReportDialect::forEngine(platform::Engine::PostgreSQL) };

} // namespace

std::unique_ptr<TRepQuery> reportFor(const std::uint8_t *data, std::size_t size)
{
    Choices choices(data, size);
    // One to eight fields, settled before any text is generated so that the first field can
    // already name the last. Empty input gives one field whose expression is [字段0], a reference to
    // itself.
    const int fields = 1 + choices.next(8);
    Generator generator(choices, fields);
    auto q = std::make_unique<TRepQuery>();
    auto v = std::make_unique<TRepView>();
    v->Alias = QStringLiteral("商品");
    v->View_Id = QStringLiteral("V_GOODS");
    q->Views.add(std::move(v));
    auto column = std::make_unique<TRepField>();
    column->View_Alias = QStringLiteral("商品");
    column->EName = QStringLiteral("Name");
    column->DataType = QStringLiteral("字符");
    column->OutputName = QStringLiteral("名称");
    q->Fields.add(std::move(column));
    for (int k = 0; k < fields; ++k) {
        auto f = std::make_unique<TRepField>();
        f->View_Alias = UserFieldAlias;
        f->EName = generator.expression(0);
        f->AggeRate = QString::fromUtf8(Totals[choices.next(int(std::size(Totals)))]);
        // Must keep the same form as the names fieldReference() prints, or the references would
        // point at nothing.
        f->OutputName = QStringLiteral("字段%1").arg(k);
        q->Fields.add(std::move(f));
    }
    q->WhereText = generator.expression(0);
    q->FilterText = generator.expression(0);
    addParameters(*q);
    return q;
}

std::optional<std::string> checkReportInput(const std::uint8_t *data, std::size_t size)
{
    const std::unique_ptr<TRepQuery> q = reportFor(data, size);
    Catalogue catalogue;
    Quiet quiet;
    for (const ReportDialect *dialect : Dialects) {
        SqlGenerator generator(catalogue, quiet, *dialect);
        QString sql;
        try {
            sql = generator.BuildQueryText(q.get());
            // Only the text from BuildQueryText is measured below; this call and the next are run
            // to see that they finish or refuse.
            generator.BuildQuerySQL(q.get());
            generator.HavingTestSQL(q.get());
        } catch (const platform::Exception &) {
            continue;
        }
        if (sql.size() > MostStatementLength)
            return "statement of " + std::to_string(sql.size()) + " characters written";
    }
    return std::nullopt;
}

QString expressionFor(const std::uint8_t *data, std::size_t size)
{
    Choices choices(data, size);
    // No fields are passed, as the fixed query has none named 字段0 and onward.
    return Generator(choices).expression(0);
}

std::optional<std::string> checkExpressionInput(const std::uint8_t *data, std::size_t size)
{
    // Raw bytes as text too: what no generator makes.
    const QString texts[] = { expressionFor(data, size),
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)) };
    Catalogue catalogue;
    Quiet quiet;
    for (const QString &text : texts) {
        for (const ReportDialect *dialect : Dialects) {
            ExpressionTranslator translator(catalogue, quiet, *dialect);
            QString sql;
            try {
                sql = translator.TranslateExpression(&query(), text, false);
            } catch (const platform::Exception &) {
                continue;
            }
            // What is written may be longer than what is read; its own bound holds.
            if (sql.size() > MostStatementLength)
                return "written SQL of " + std::to_string(sql.size()) + " characters\ntext: " + text.toStdString();
            // SQL above the length allowed for an expression is judged by the statement bound
            // alone and is not read back.
            if (sql.size() > MostExpressionLength)
                continue;
            try {
                // The tokens are dropped; what matters is whether the lexer accepts the
                // translator's own output.
                SqlLexer::read(sql);
            } catch (const platform::Exception &e) {
                return "written SQL does not read back: " + e.message().toStdString() + "\ntext: " + text.toStdString()
                    + "\nsql: " + sql.toStdString();
            }
        }
    }
    return std::nullopt;
}

} // namespace exprfuzz
