#include "tests/userreport/fuzz/exprfuzzcheck.h"

#include "platform/exception.h"
#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/sqllexer.h"

#include <memory>

namespace exprfuzz {

namespace {

using namespace userreport;

// The bytes read one at a time; past their end every choice is 0.
class Choices
{
public:
    Choices(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    int next(int count) { return m_at < m_size ? int(m_data[m_at++] % unsigned(count)) : 0; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

const char *const Leaves[] = { "[商品.名称]", "[商品.数量]", "[商品.日期]", "[查询结果.合计]", "[无此视图.x]", "参数(\"s\")",
    "参数(\"n\")", "参数(\"d\")", "1", "-2.5", "1e300", "'%奶%'", "''", "'it''s'", "E'a\\'\\\\'", "$$a'b$$", "$t$x$t$",
    "U&'\\4E2D'", "U&'!4E2D' UESCAPE '!'", "\"x\"", "NULL", "'2023/7/3'", "'07/03/2023'", "'2023-07-03 10:00'",
    "'no date'", "N'药'", "x.y" };
const char *const Functions[] = { "ABS", "UPPER", "LOWER", "LEFT", "SUBSTRING", "ROUND", "ISNULL", "NULLIF", "COALESCE",
    "DATEADD", "DATEPART", "YEAR", "LENGTH", "REPLACE", "POWER", "SUM", "pg_sleep", "\"UPPER\"",
    "U&\"!0070g_sleep\" UESCAPE '!'", "current_setting", "dbo.UserCompareNumber" };
const char *const Binary[] = { "+", "-", "*", "/", "%", "||", "=", "<>", "<", ">=", " and ", " or ", " 并且 ", " 或者 ",
    " like ", " 类似 ", " not like ", " ilike " };
const char *const Blanks[] = { "", " ", "  ", "\r\n", "\u3000", "/* c */", "/* a /* b */ */", "-- x\n", "\t" };

class Generator
{
public:
    explicit Generator(Choices &c)
        : m_c(c)
    {
    }

    QString expression(int depth)
    {
        const int shape = depth > 6 ? 0 : m_c.next(16);
        const QString b = QString::fromUtf8(Blanks[m_c.next(int(std::size(Blanks)))]);
        switch (shape) {
        case 0:
        case 1:
        case 2:
            return b + QString::fromUtf8(Leaves[m_c.next(int(std::size(Leaves)))]);
        case 3:
        case 4: {
            const QString name = QString::fromUtf8(Functions[m_c.next(int(std::size(Functions)))]);
            QStringList arguments;
            const int count = m_c.next(4);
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
        default:
            return b + QStringLiteral("(SELECT ") + expression(depth + 1) + QStringLiteral(" FROM ")
                + pick({ "V_GOODS", "pg_settings", "\"Operator\"" })
                + QLatin1Char(')');
        }
    }

private:
    QString pick(std::initializer_list<const char *> words)
    {
        return QString::fromUtf8(words.begin()[m_c.next(int(words.size()))]);
    }

    Choices &m_c;
};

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
        for (const auto &[name, type] : { std::pair { "s", "字符" }, { "n", "实数" }, { "d", "日期" } }) {
            auto p = std::make_unique<TRepParameter>();
            p->Name = QString::fromUtf8(name);
            p->DataType = QString::fromUtf8(type);
            p->Value = QStringLiteral("1");
            r->Parameters.add(std::move(p));
        }
        r->assignSqlAliases();
        return r;
    }();
    return *q;
}

} // namespace

QString expressionFor(const std::uint8_t *data, std::size_t size)
{
    Choices choices(data, size);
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
        for (const ReportDialect *dialect : { &ReportDialect::original(), &ReportDialect::forEngine(platform::Engine::SQLite),
                 &ReportDialect::forEngine(platform::Engine::PostgreSQL) }) {
            ExpressionTranslator translator(catalogue, quiet, *dialect);
            QString sql;
            try {
                sql = translator.TranslateExpression(&query(), text, false);
            } catch (const platform::Exception &) {
                continue;
            }
            try {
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
