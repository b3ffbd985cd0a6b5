// A full-width mark is named where the lexer reads an operator; what a text,
// a name, a reference or a comment holds is the user's own.

#include "userreport/sql/reportchecks.h"

#include <gtest/gtest.h>

using namespace userreport;

namespace {

struct MarkCase
{
    const char *text;
    const char *mark; // the full-width mark named, empty for none
};

TEST(FullWidthMark, NamesTheFirstMarkTheLexerReadsAsAnOperator)
{
    const MarkCase cases[] = {
        { "[商品.名称] = ‘普通’", "‘" },
        { "（[销售单.金额] > 0） 并且 1 ＜ 2", "（" },
        { "[商品.名称] = '（普通）' 或者 [商品.名称] = '‘新’'", "" },
        { "[金额（元）] ＞ 0", "＞" },
        { "\"列（1）\" ＋ 1", "＋" },
        { "100＊2", "＊" },
        // Quotes the old server did not know are texts and names all the same.
        { "E'it\\'s（' ＝ x", "＝" },
        { "$$a'（b$$ ＝ x", "＝" },
        { "U&\"d\\0061（\" ／ 2", "／" },
        { "x /* （ */ ＝ 1", "＝" },
        { "x -- ，\n％ 2", "％" },
        // A parameter's brackets, as the input method types them.
        { "参数（“d1”） > 0", "（" },
        { "参数(“d1”) > 0", "“" },
        { "参数(\"名（1）\") > 0 并且 x －1", "－" },
        { "", "" },
        // What the lexer refuses, the translation names; no mark is named first.
        { "x ＝ 1 /* （", "" },
        { "x ＝ 1; y", "" },
        { "x ＝ E'（", "" },
    };
    for (const MarkCase &c : cases) {
        const QString named = fullWidthMark(QString::fromUtf8(c.text));
        if (*c.mark)
            EXPECT_TRUE(named.startsWith(QStringLiteral("表达式中的全角字符“") + QString::fromUtf8(c.mark) + QStringLiteral("”")))
                << c.text << ": " << named.toStdString();
        else
            EXPECT_EQ(named, QString()) << c.text;
    }
    EXPECT_EQ(fullWidthMark(QStringLiteral("x ； y")), QStringLiteral("表达式中的全角字符“；”应改为半角的“;”"));
}

} // namespace
