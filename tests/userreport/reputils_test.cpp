/*
 * Tests how a dotted reference such as frmMain.Query1.Name is resolved to a dataset field, and
 * what a report run does with such a reference. The fixture builds a small window tree with two
 * datasets in it, one on the window and one on its panel. The first tests call the look-up
 * functions directly. The last one sends the same references through report formulas, with message
 * boxes answered from a script.
 */
#include "platform/db/field.h"
#include "platform/db/memdataset.h"
#include "platform/ui/dialoganswerer.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/engine/tsreport.h"
#include "userreport/viewer/reputils.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace userreport;

namespace {

// frmMain owns Query1 (NAME, X, "A.B") and a panel that owns Query2 (NAME).
class RepUtilsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frmMain.setObjectName(QStringLiteral("frmMain"));
        for (const char *name : { "NAME", "X", "A.B" })
            query1.addField(QString::fromLatin1(name), platform::ftString, 20);
        query1.Open();
        query1.Append();
        // Only NAME gets a value, so the report test has text to read from Query1's single row.
        query1.FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("张三"));
        query1.Post();
        query2.addField(QStringLiteral("NAME"), platform::ftString, 20);
        query2.Open();
        panel->setObjectName(QStringLiteral("Panel1"));
        new DataSetComponent(query1, QStringLiteral("Query1"), &frmMain);
        new DataSetComponent(query2, QStringLiteral("Query2"), panel);
    }

    // Members are destroyed in reverse order, so the datasets outlive frmMain and the components
    // under it that were made from them.
    platform::MemDataSet query1, query2;
    QWidget frmMain;
    // Must stay below frmMain, which has to exist before it can be the parent; frmMain then
    // deletes the panel.
    QWidget *panel = new QWidget(&frmMain);
};

TEST_F(RepUtilsTest, ReferencesNameTheFieldAsWritten)
{
    MemoryResultCursor result({ { QStringLiteral("A.B"), ResultColumnType::Text } });
    struct Case
    {
        QString reference;
        // The name as the reference spells it, without quotes, or empty when nothing resolves.
        // FRMMAIN.query1.name matches NAME whatever the case, yet gives back "name".
        QString field;
    };
    const Case cases[] = {
        { QStringLiteral("frmMain.Query1.Name"), QStringLiteral("Name") },
        { QStringLiteral("frmMain.Query1.X"), QStringLiteral("X") },
        { QStringLiteral("frmMain.Query1.\"A.B\""), QStringLiteral("A.B") },
        { QStringLiteral("FRMMAIN.query1.name"), QStringLiteral("name") },
        { QStringLiteral("frmMain.Panel1.Query2.Name"), QStringLiteral("Name") },
        { QStringLiteral("Query1.X"), QStringLiteral("X") },
        // A quoted name is one part: with no dot counted it is looked for in the report's result.
        { QStringLiteral("\"A.B\""), QStringLiteral("A.B") },
        { QStringLiteral("frmMain.Query1.Y"), QString() },
        { QStringLiteral("frmMain.Query1.Name.X.Y"), QString() }, // four dots
        { QStringLiteral("frmMain..Name"), QString() },
        { QStringLiteral("frmMain.Query1."), QString() },
        { QStringLiteral("Nowhere.Query1.Name"), QString() },
        { QStringLiteral("frmMain.Panel1.Name"), QString() }, // not a dataset
        { QStringLiteral("frmMain.Nowhere.Query2.Name"), QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolveFieldReference(c.reference, &result), c.field) << c.reference.toStdString();
    // Without a result an undotted name resolves to nothing, even though Query1 has a field A.B.
    EXPECT_EQ(ResolveFieldReference(QStringLiteral("\"A.B\""), nullptr), QString());
}

TEST_F(RepUtilsTest, ComponentPaths)
{
    // With a null root the first part must name the window; with a root given, the path starts
    // below it.
    EXPECT_EQ(FindComponentPath(nullptr, QStringLiteral("frmMain.Panel1.Query2"))->objectName(), QStringLiteral("Query2"));
    EXPECT_EQ(FindComponentPath(&frmMain, QStringLiteral("query1"))->objectName(), QStringLiteral("Query1"));
    // Panel1 is a child and not a window, so a path cannot start there when the root is null.
    EXPECT_EQ(FindComponentPath(nullptr, QStringLiteral("Panel1.Query2")), nullptr);
    EXPECT_EQ(FindComponentPath(nullptr, QStringLiteral("frmMain.Query9")), nullptr);
    EXPECT_EQ(FieldNameIfPresent(static_cast<QObject *>(nullptr), QStringLiteral("NAME")), QString());
    QStringList names;
    SafeGetFieldNames(query1, names);
    EXPECT_EQ(names, (QStringList{ QStringLiteral("NAME"), QStringLiteral("X"), QStringLiteral("A.B") }));
}

TEST_F(RepUtilsTest, ReportFormulasReadFieldsOfOtherWindows)
{
    userreporttest::FixtureRunner runner({ { QStringLiteral("Field0"), ResultColumnType::Text } });
    runner.rows.appendRow({ FormulaValue(QStringLiteral("B1")) });
    runner.rows.appendRow({ FormulaValue(QStringLiteral("B2")) });
    TRepQuery definition = userreporttest::definitionWithOutputs({ QStringLiteral("单号") });
    userreporttest::TemplateBuilder t;
    // Template columns 2 and 3 come out as columns 1 and 2 of the book.
    t.cell(1, 2, QStringLiteral("{[单号] + ' ' + [frmMain.Query1.Name]}"));
    t.cell(1, 3, QStringLiteral("{[frmMain.Query2.Name]}")); // not on that window: empty
    t.band(1, 0, false).band(1, 1).band(1, 0, false);
    platform::TF1Book out;
    TTSReport report(definition, runner, t.build(), out);
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard(&answers);
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    EXPECT_EQ(out.TextRC(1, 1), QStringLiteral("B1 张三"));
    EXPECT_EQ(out.TextRC(2, 1), QStringLiteral("B2 张三"));
    // Query2 sits on Panel1, so frmMain.Query2 does not resolve; the cell stays blank and the run
    // still succeeds.
    EXPECT_EQ(out.TextRC(1, 2), QString());

    // A dataset gone from under the reference fails the run, not just its cell.
    query1.Close();
    // The answer is queued before the run, because the failing run puts up its message box while
    // Generate is working.
    answers.answerButton(platform::IDOK);
    EXPECT_FALSE(report.Generate());
    // The reference is named in failure(), while the message box carries the general text.
    EXPECT_EQ(report.failure(), QStringLiteral("Missing frmMain.Query1.Name"));
    ASSERT_EQ(answers.calls().size(), 1);
    EXPECT_EQ(answers.calls()[0].text, ReportFailedText);
}

} // namespace
