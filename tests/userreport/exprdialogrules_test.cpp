/*
 * Pins down the rules beneath the expression dialogs without opening a window. One group follows a
 * function's syntax text to its argument part, its argument count and the number of rows to
 * enable, then joins the rows back into one text. A second checks the text pieces put into an
 * expression and the change of line ends between editor and stored text. The last filters,
 * searches and copies catalogue entries. The tests share no state: each catalogue is built inside
 * the test that adds to it.
 */
#include "userreport/designer/repfuncarguments.h"
#include "userreport/designer/repfunccatalogue.h"
#include "userreport/designer/reportexprpieces.h"
#include "tests/userreport/utf8text.h"

#include <gtest/gtest.h>

using namespace userreport;

namespace {

// `count` is what the syntax declares and `enabledRows` what a dialog with five rows can offer.
// They part once the count passes five: six arguments give 6 and 0.
struct SyntaxCase
{
    const char *syntax;
    const char *part;
    int count;
    int enabledRows;
};

TEST(FunctionArgumentRows, SyntaxGivesTheRowsToEnable)
{
    const SyntaxCase cases[] = {
        { "SUBSTRING(<S>,<N1>,<N2>)", "<S>,<N1>,<N2>", 3, 3 },
        { "AVG(<Value>)", "<Value>", 1, 1 },
        { "PI()", "", 0, 0 },
        { "", "", 0, 0 },
        { "NOPARENS", "", 0, 0 },
        { "F(<A>", "", 0, 0 },
        { "F)<A>(", "", 0, 0 },
        // A trailing comma opens no argument.
        { "F(<A>,<B>,)", "<A>,<B>,", 2, 2 },
        { "F(,)", ",", 1, 1 },
        // Only the first pair counts.
        { "F(<A>) + G(<B>,<C>)", "<A>", 1, 1 },
        { "F(<A>,<B>,<C>,<D>,<E>)", "<A>,<B>,<C>,<D>,<E>", 5, 5 },
        { "F(<A>,<B>,<C>,<D>,<E>,<F>)", "<A>,<B>,<C>,<D>,<E>,<F>", 6, 0 },
    };
    for (const SyntaxCase &c : cases) {
        SCOPED_TRACE(c.syntax);
        EXPECT_EQ(syntaxArgumentPart(u(c.syntax)), u(c.part));
        EXPECT_EQ(syntaxArgumentCount(u(c.syntax)), c.count);
        // Too many arguments enable no row at all, instead of the first five, so a call is not
        // composed with its tail missing.
        EXPECT_EQ(enabledArgumentRows(syntaxArgumentCount(u(c.syntax))), c.enabledRows);
    }
}

TEST(FunctionArgumentRows, EnabledRowsJoinAsTyped)
{
    // A default row is disabled and adds neither text nor comma, unlike an enabled row with empty
    // text, which still adds its comma.
    const ArgumentRow off;
    auto on = [](const char *text) { return ArgumentRow { true, u(text) }; };
    EXPECT_EQ(joinArguments({ on("[名称]"), on("1"), on("2"), off, off }), u("[名称],1,2"));
    // Empty rows keep their place; blanks and quotes are left alone.
    EXPECT_EQ(joinArguments({ on(""), on(" a "), on(""), off, off }), u(", a ,"));
    EXPECT_EQ(joinArguments({ on(" SUM( [金额] ) "), off, off, off, off }), u(" SUM( [金额] ) "));
    EXPECT_EQ(joinArguments({ off, off, off, off, off }), QString());
    // The comma goes with an enabled row's position, not with a text before it: row 2 gives ",b"
    // though row 1 is off, and row 4 gives ",d".
    EXPECT_EQ(joinArguments({ off, on("b"), off, on("d"), off }), u(",b,d"));
}

TEST(FunctionArgumentRows, ExpressionsAreTrimmedOfBlanksAndControls)
{
    // Trimming works on the two ends; the blanks and line break between the operands stay.
    EXPECT_EQ(trimArgumentText(u(" \t [a] + \r\n [b]\r\n ")), u("[a] + \r\n [b]"));
    EXPECT_EQ(trimArgumentText(u("\r\n")), QString());
    // The closing quote ends the trimming, so a blank inside a string literal survives.
    EXPECT_EQ(trimArgumentText(u("'x '")), u("'x '"));
}

TEST(ReportExpressionPieces, PiecesCarryTheirBlanks)
{
    EXPECT_EQ(reportFieldPiece(u("金额")), u(" [金额] "));
    EXPECT_EQ(reportParameterPiece(u("起始日期")), u(" 报表参数值('起始日期') "));
    EXPECT_EQ(reportFunctionPiece(u("PI"), QString()), u(" PI() "));
    EXPECT_EQ(reportFunctionPiece(u("SUBSTRING"), u("[a],1,2")), u(" SUBSTRING([a],1,2) "));
}

TEST(ReportExpressionPieces, ExpressionsKeepCrLfAndEditorsLf)
{
    EXPECT_EQ(expressionToEditorText(u("[a]\r\n+ [b]")), u("[a]\n+ [b]"));
    EXPECT_EQ(editorTextToExpression(u("[a]\n+ [b]\n")), u("[a]\r\n+ [b]\r\n"));
    // Whatever came in, what goes out has no bare CR or LF.
    EXPECT_EQ(editorTextToExpression(expressionToEditorText(u("a\rb\nc\r\nd"))), u("a\r\nb\r\nc\r\nd"));
    // Qt marks block ends in a cursor's selected text with U+2029, so this character has to count
    // as a line break too.
    EXPECT_EQ(editorTextToExpression(u("a") + QChar(QChar::ParagraphSeparator) + u("b")), u("a\r\nb"));
    EXPECT_EQ(editorTextToExpression(QString()), QString());
}

TEST(FunctionCatalogueByClass, RootListsEveryEntrySortedIgnoringCase)
{
    // A new catalogue already holds the built-in functions, which is why AVG or SUM are found
    // below without being added.
    TKvFunctionLibrary catalogue;
    catalogue.AddFunction(100, u("报表名称"), u("报表函数"), u("报表名称()"), u("报表的名称"));
    catalogue.AddFunction(101, u("avgx"), u("统计函数"), u("avgx(<V>)"), u(""));
    const QStringList all = functionNamesForClass(catalogue, u("所有函数"));
    ASSERT_EQ(all.size(), catalogue.Count());
    for (int i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].compare(all[i], Qt::CaseInsensitive), 0) << all[i - 1].toStdString();
    // "avgx" lands between AVG and COUNT; an order that minds case would put it after SUM.
    EXPECT_EQ(functionNamesForClass(catalogue, u("统计函数")),
        QStringList({ u("AVG"), u("avgx"), u("COUNT"), u("MAX"), u("MIN"), u("SUM") }));
    EXPECT_EQ(functionNamesForClass(catalogue, u("报表函数")), QStringList({ u("报表名称") }));
    EXPECT_TRUE(functionNamesForClass(catalogue, u("工资核算")).isEmpty());
}

TEST(FunctionCatalogueByClass, ClassMatchesExactlyAndNamesFindTheFirstEntry)
{
    TKvFunctionLibrary catalogue;
    catalogue.AddFunction(300, u("abs"), u("数学函数"), u("abs(<X>,<Y>)"), u("second"));
    catalogue.AddFunction(301, u("Blank"), u("统计函数 "), u("Blank()"), u(""));
    // Both spellings are listed, the catalogue's first one first.
    const QStringList maths = functionNamesForClass(catalogue, u("数学函数"));
    // The two names compare equal when case is ignored, so their order rests on the sort keeping
    // catalogue order among equals.
    EXPECT_EQ(maths.indexOf(u("ABS")) + 1, maths.indexOf(u("abs")));
    EXPECT_FALSE(functionNamesForClass(catalogue, u("统计函数")).contains(u("Blank")));
    // The lookup ignores case and stops at the first match: "abs" gives the built-in entry 60, not
    // 300, although 300 is spelled exactly so.
    const TRepFunction *entry = functionByName(catalogue, u("abs"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Function_Id, 60);
    EXPECT_EQ(functionByName(catalogue, u("nosuch")), nullptr);

    const std::unique_ptr<TRepFunction> copy = copyFunction(*entry);
    EXPECT_EQ(copy->Function_Id, 60);
    EXPECT_EQ(copy->Function_Name, u("ABS"));
    EXPECT_EQ(copy->Syntax, u("ABS(<N>)"));
    EXPECT_EQ(copy->Class_Name, u("数学函数"));
    EXPECT_EQ(copy->Description, entry->Description);
    EXPECT_NE(copy.get(), entry);
}

TEST(FunctionCatalogueByClass, TreeHoldsTheFourteenClassesInOrder)
{
    // The root "所有函数" is not among these names. Their order matters, since the picker's tree shows
    // them by position.
    const QStringList &classes = functionClassNames();
    ASSERT_EQ(classes.size(), 14);
    EXPECT_EQ(classes.front(), u("报表函数"));
    EXPECT_EQ(classes[5], u("其他函数"));
    EXPECT_EQ(classes.back(), u("工资核算"));
}

} // namespace
