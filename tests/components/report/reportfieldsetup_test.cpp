/*
 * Checks how the field and variable lists of a print engine are filled, edited and written into
 * layout files, first through ReportFieldSetup and then through the dialog on top of it. Both work
 * on the lists inside the engine, so the tests change an engine item directly and expect the setup
 * to write it. Files go to a temporary directory and are read back with ReportSheet. The field
 * list has to be written first, since that creates the file which the variable list is then added
 * to.
 */
#include "components/report/reportfieldsetup.h"
#include "components/report/rppopsetfield.h"
#include "platform/ui/dialoganswerer.h"
#include "components/report/reportsheet.h"
#include "components/report/reportstyle.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memdataset.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Member order matters: the data sources take the addresses of the datasets and the setup is built
// on the engine, so each is declared after what it uses and destroyed before it.
struct Sources
{
    platform::MemDataSet detail, master;
    platform::DataSource detailSource { &detail }, masterSource { &master };
    TVantrelReportStyle engine;
    ReportFieldSetup setup { engine };
    QTemporaryDir dir;
    Sources(bool withDetail = true)
    {
        detail.addField(QStringLiteral("NAME"), platform::ftString, 40)->setDisplayLabel(QStringLiteral("品名"));
        detail.addField(QStringLiteral("PRICE"), platform::ftFloat);
        detail.CreateDataSet();
        master.addField(QStringLiteral("BILLNO"), platform::ftString, 20);
        master.CreateDataSet();
        // Without the detail source the dataset still exists, but the engine knows only the
        // master.
        if (withDetail)
            engine.SetDataSource(&detailSource);
        engine.SetMasterSource(&masterSource);
    }
};

TEST(ReportFieldSetupTest, DefaultsComeFromBothDatasets)
{
    Sources s;
    s.setup.openFields(true);
    // The prefix tells the source, D for detail and M for master, and the detail fields come
    // first.
    EXPECT_EQ(s.setup.fieldNames(), QStringList({ "D.NAME", "D.PRICE", "M.BILLNO" }));
    EXPECT_EQ(s.engine.ReportFields[0].DisplayText, QStringLiteral("品名"));
    s.setup.openFields(true); // a filled list stays
    EXPECT_EQ(s.setup.fieldNames().size(), 3);
    EXPECT_TRUE(s.setup.addCandidates().isEmpty());
    // The result is the row to select next: deleting the last of three gives 1, deleting the first
    // of two gives 0, and an emptied or already empty list gives -1.
    EXPECT_EQ(s.setup.deleteField(2), 1);
    EXPECT_EQ(s.setup.addCandidates(), QStringList({ "M.BILLNO" }));
    EXPECT_EQ(s.setup.deleteField(0), 0);
    EXPECT_EQ(s.setup.deleteField(0), -1);
    EXPECT_EQ(s.setup.deleteField(0), -1);
    s.setup.resetFields();
    EXPECT_EQ(s.setup.fieldNames().size(), 3);
    // A reset brings back all three fields but not the label 品名 that openFields(true) had copied.
    EXPECT_TRUE(s.engine.ReportFields[0].DisplayText.isEmpty());
}

TEST(ReportFieldSetupTest, AddWithOnlyAMasterOffersMasterFields)
{
    Sources s(false);
    EXPECT_EQ(s.setup.addCandidates(), QStringList({ "M.BILLNO" }));
    // The result is the index of the new item, and a field in the list is no longer offered.
    EXPECT_EQ(s.setup.addField(QStringLiteral("M.BILLNO")), 0);
    EXPECT_TRUE(s.setup.addCandidates().isEmpty());
    TVantrelReportStyle bare;
    EXPECT_TRUE(ReportFieldSetup(bare).addCandidates().isEmpty());
}

TEST(ReportFieldSetupTest, WritingFieldsToANewFileMakesAThreeLineLayout)
{
    Sources s;
    s.engine.ReportTitle = QStringLiteral("销售明细");
    s.setup.openFields(true);
    s.engine.ReportFields[1].ValueOrText = true;
    const QString path = s.setup.writeFieldsFile(s.dir.filePath(QStringLiteral("Sale")));
    EXPECT_TRUE(path.endsWith(QStringLiteral("Sale.rpt")));
    // An empty result means the file is accepted; otherwise the text is the message for the user.
    EXPECT_EQ(checkReportFileName(path), QString());

    ReportSheet sheet;
    sheet.LoadFromFile(path);
    ASSERT_EQ(sheet.lines().size(), 3u);
    EXPECT_EQ(sheet.line(0)->Cells[0]->CellText, QStringLiteral("销售明细"));
    const TReportLine *data = sheet.line(1);
    EXPECT_EQ(data->BandProPerty, QStringLiteral("内容"));
    ASSERT_EQ(data->Cells.size(), 3);
    EXPECT_EQ(data->Cells[0]->SourceKind, 'D');
    EXPECT_EQ(data->Cells[0]->SourceName, QStringLiteral("NAME"));
    EXPECT_EQ(data->Cells[0]->CellText, QStringLiteral("[品名]"));
    EXPECT_EQ(data->Cells[2]->SourceKind, 'M');
    EXPECT_TRUE(data->Cells[1]->ValueOrText);
    // Only items with a display text enter the file's list.
    EXPECT_EQ(sheet.layout().fields.size(), 3);

    // Writing again keeps the layout and replaces the list.
    s.engine.ReportFields.removeLast();
    s.setup.writeFieldsFile(path);
    ReportSheet again;
    again.LoadFromFile(path);
    EXPECT_EQ(again.line(1)->Cells.size(), 3);
    EXPECT_EQ(again.layout().fields.size(), 2);
}

TEST(ReportFieldSetupTest, VariablesGoAfterTheBuiltInOnes)
{
    Sources s;
    s.setup.openFields(true);
    // A name that already has the extension keeps its own spelling, here Rpt with a capital.
    const QString path = s.setup.writeFieldsFile(s.dir.filePath(QStringLiteral("Ticket.Rpt")));
    EXPECT_TRUE(path.endsWith(QStringLiteral("Ticket.Rpt")));
    const int at = s.setup.addVar();
    s.engine.ReportVarS[at].DisplayText = QStringLiteral("单号");
    s.setup.addVar(); // no display text: not written
    s.setup.writeVarsFile(path);
    ReportSheet sheet;
    sheet.LoadFromFile(path);
    // Five built-in variables at 0 to 4 and one of our own at 5; the second added one is left out.
    ASSERT_EQ(sheet.layout().vars.size(), 6);
    EXPECT_EQ(sheet.layout().vars[4].DisplayText, QStringLiteral("第##页 ，共##页"));
    EXPECT_EQ(sheet.layout().vars[5], (TFieldVarItem { QStringLiteral("单号"), QStringLiteral("_Var"), false }));
    // Unlike the field list, the variable list cannot start a new file, so a missing one throws.
    EXPECT_THROW(s.setup.writeVarsFile(s.dir.filePath(QStringLiteral("none.rpt"))), ELayoutFileError);
}

TEST(ReportFieldSetupTest, FileNameCheck)
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so the bytes are on disk before the name reaches
    // the check.
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    EXPECT_EQ(checkReportFileName(QString()), QString());
    EXPECT_EQ(checkReportFileName(dir.filePath(QStringLiteral("missing.rpt"))), QStringLiteral("该文件不存在！"));
    // The first two bytes decide: 55 AA and 5D AA pass, 5E AA does not, and a file of one byte is
    // too short to match.
    EXPECT_EQ(checkReportFileName(write("old.rpt", QByteArray("\x55\xAA", 2))), QString());
    EXPECT_EQ(checkReportFileName(write("new.rpt", QByteArray("\x5D\xAA", 2))), QString());
    EXPECT_EQ(checkReportFileName(write("next.rpt", QByteArray("\x5E\xAA", 2))), QStringLiteral("文件格式不对！"));
    EXPECT_EQ(checkReportFileName(write("short.rpt", QByteArray("\x55", 1))), QStringLiteral("文件格式不对！"));
}

TEST(RpPopSetFieldTest, TheDialogDrivesTheEnginesLists)
{
    Sources s(false);
    platform::ScriptedAnswerer answers;
    // Declared after the answerer, so the guard goes first and never points at a destroyed object.
    platform::DialogAnswererGuard guard(&answers);
    TRpPopSetField form(s.engine, TRpPopSetField::FieldPage, true);
    EXPECT_EQ(form.ListBox1->count(), 1);
    QStringList offered;
    form.PickField = [&](const QStringList &names) {
        offered = names;
        return QString();
    };
    form.AddBtn->click();
    EXPECT_TRUE(offered.isEmpty()); // all master fields are listed already
    form.ListBox1->setCurrentRow(0);
    form.DisplayTextEdit->setText(QStringLiteral("单号"));
    // QLineEdit sends textEdited only for typing, not for setText, so the signal is sent by hand.
    emit form.DisplayTextEdit->textEdited(QStringLiteral("单号"));
    EXPECT_EQ(s.engine.ReportFields[0].DisplayText, QStringLiteral("单号"));

    // Cancel must leave the list as it is and OK must reset it; each click asks once, which makes
    // two recorded calls.
    answers.answerButton(platform::IDCANCEL);
    form.DefaultBtn->click();
    EXPECT_EQ(s.engine.ReportFields[0].DisplayText, QStringLiteral("单号"));
    answers.answerButton(platform::IDOK);
    form.DefaultBtn->click();
    EXPECT_TRUE(s.engine.ReportFields[0].DisplayText.isEmpty());
    EXPECT_EQ(answers.calls().size(), 2);
    EXPECT_EQ(answers.calls()[0].text, QStringLiteral("是否确定"));

    form.AddVarBtn->click();
    EXPECT_EQ(form.ListBoxVar->count(), 1);
    EXPECT_EQ(s.engine.ReportVarS[0].VarName, QStringLiteral("_Var"));
    form.DeleteVarBtn->click();
    EXPECT_TRUE(s.engine.ReportVarS.isEmpty());

    const QString path = s.dir.filePath(QStringLiteral("Bill.rpt"));
    // Gives a path only when asked for a file to save; a request to open one gets an empty name.
    form.ChooseFile = [&](bool save) { return save ? path : QString(); };
    form.WriteBtn->click();
    EXPECT_EQ(checkReportFileName(path), QString());
    EXPECT_EQ(rpFieldsEditorVerbs().size(), 5);
}

} // namespace
