// A receipt printed to PDF is searchable for what a shop looks it up by: the bill number,
// the goods and the amounts, in figures and in capital numerals.

#include "components/report/layoutbuilder.h"
#include "components/report/reportstyle.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "support/pdftext.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SearchablePdf, AReceiptReadsBackWithItsBillNumberGoodsAndAmounts)
{
    // Declared before the engine, as the data source is, so both outlive the engine that is given
    // a pointer to the source.
    platform::MemDataSet sale;
    sale.addField(QStringLiteral("NAME"), platform::ftString, 40);
    sale.addField(QStringLiteral("UNITQTY"), platform::ftFloat);
    sale.addField(QStringLiteral("UNITPRICE"), platform::ftFloat);
    sale.addField(QStringLiteral("MoneySum"), platform::ftFloat);
    sale.CreateDataSet();
    // The two amounts add up to 1000.00 + 234.50 = 1234.50, which the checks below expect in
    // figures and as 壹仟贰佰叁拾肆元伍角.
    sale.AppendRecord({ QStringLiteral("item1"), 1.0, 1000.0, 1000.0 });
    sale.AppendRecord({ QStringLiteral("黄金角"), 2.0, 117.25, 234.5 });
    // Goes back to the first record after the appends, before the engine gets the data.
    sale.First();
    platform::DataSource source { &sale };

    QTemporaryDir dir;
    report::TVantrelReportStyle engine;
    QStringList messages;
    engine.OnMessage = [&](const QString &text, const QString &) { messages << text; };
    engine.setPdfFileName(dir.filePath(QStringLiteral("receipt.pdf")));
    engine.setLayout(report::makeReceiptLayout());
    engine.SetDataSource(&source);
    engine.SetVarValue(QStringLiteral("VarBillNo"), QStringLiteral("B0001"));
    engine.SetVarValue(QStringLiteral("VarOperator"), QStringLiteral("张三"));
    engine.SetVarValue(QStringLiteral("VarD_cash"), QStringLiteral("1234.50"));
    engine.SetVarValue(QStringLiteral("VarComputerNoNo"), QStringLiteral("POS2"));
    ASSERT_EQ(engine.Print(), report::TVantrelReportStyle::PrintStatus::Printed);
    // The Printed status is not enough here: any message from the engine fails the test too.
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));

    const QString text = testsupport::pdfText(dir.filePath(QStringLiteral("receipt.pdf")), true);
    for (const char *expected : { "单号:", "B0001", "item1", "黄金角", "金额", "1234.50", "壹仟贰佰叁拾肆元伍角", "POS2",
             "谢谢惠顾" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(text);
    // This range holds the CJK radicals, which look like ordinary characters but have other codes:
    // 角 is U+89D2, its radical twin U+2F93. If the PDF gave back the twin, the page would look
    // right but a search for the typed name would miss it.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")))) << qPrintable(text);
}

} // namespace
