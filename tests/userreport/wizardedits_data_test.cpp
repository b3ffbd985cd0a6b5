// What the report author types and points at in the wizard is what the
// definition keeps: line breaks typed in the editors survive a save and a
// load, a grid sorted by a title click edits the row it highlights and stores
// the order it shows, the built-in view 虚拟记录 makes a report, and each
// grid keeps its column widths apart.
#include "components/widgets/comboboxl.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "dialogscript.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/settings/inifile.h"
#include "platform/ui/dialoganswerer.h"
#include "reportdbfixture.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/reportstore.h"
#include "userreport/sql/reportsql.h"
#include "userreport/wizard/forms/frmaddparam.h"
#include "userreport/wizard/forms/frmadduserfield.h"
#include "userreport/wizard/forms/frminputparam.h"
#include "userreport/wizard/forms/frminputrepname.h"
#include "userreport/wizard/forms/frmqueryresult.h"
#include "userreport/wizard/forms/frmselfields.h"
#include "userreport/wizard/forms/frmselviews.h"
#include "userreport/wizard/forms/frmsetexpr.h"
#include "userreport/wizard/forms/frmsetorder.h"
#include "userreport/wizard/forms/frmsetrelations.h"
#include "userreport/wizard/forms/frmsetwhere.h"
#include "userreport/wizard/forms/querywizard.h"
#include "userreport/wizard/queryresultrun.h"
#include "userreport/wizard/sortkeylist.h"
#include "wizardhand.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// Types at the end of an editor's text: Enter, then the next line.
void typeNewLine(QPlainTextEdit *editor, const QString &line)
{
    editor->moveCursor(QTextCursor::End);
    pressKey(editor, Qt::Key_Return, QStringLiteral("\r"));
    typeKeys(editor, line);
}

// A wizard step left by "下一步(&N)".
template<class Step> int pressNext(Step &step)
{
    step.btnNext->click();
    return step.result();
}

// One of the editor's insert buttons, by its caption.
void clickButton(QWidget &window, const QString &caption)
{
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == caption) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

// The new report's name typed into the name dialog, and OK.
void nameTheReport(DialogScript &script, const QString &name)
{
    script.then<TfrmInputRepName>([name](TfrmInputRepName &d) {
        d.edtPrintStyleName->setText(name);
        d.btnOKClick();
        return d.result();
    });
}

QTreeWidgetItem *viewNode(TfrmSelFields &step, const QString &alias)
{
    for (int i = 0; i < step.tvFields->topLevelItemCount(); ++i)
        if (step.tvFields->topLevelItem(i)->text(0) == alias)
            return step.tvFields->topLevelItem(i);
    ADD_FAILURE() << "no view " << alias.toStdString();
    return nullptr;
}

// Adds the view's columns of these captions, in this order.
void addColumns(TfrmSelFields &step, const QString &alias, const QStringList &captions)
{
    QTreeWidgetItem *view = viewNode(step, alias);
    ASSERT_NE(view, nullptr);
    for (const QString &caption : captions) {
        QTreeWidgetItem *node = nullptr;
        for (int i = 0; i < view->childCount() && !node; ++i)
            if (view->child(i)->text(0) == caption)
                node = view->child(i);
        ASSERT_NE(node, nullptr) << caption.toStdString();
        step.tvFields->setCurrentItem(node);
        step.btnAdd->click();
    }
}

QStringList shownColumn(platform::DataSet &rows, const char *field)
{
    QStringList out;
    const platform::TBookmarkStr at = rows.Bookmark();
    for (rows.First(); !rows.Eof(); rows.Next())
        out << rows.FieldByName(QString::fromLatin1(field))->AsString();
    rows.GotoBookmark(at);
    return out;
}

bool anyMarker(widgets::TFlatDBGrid *grid)
{
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        const QString caption = grid->Columns().GetColumn(i)->Title()->Caption();
        if (caption.startsWith(widgets::TFlatDBGrid::UpMarker) || caption.startsWith(widgets::TFlatDBGrid::DownMarker))
            return true;
    }
    return false;
}

class WizardEditsTest : public ScriptedSalesTest
{
protected:
    // The views chosen in step 1, as its window writes them back.
    void chooseViews(TRepQuery &q, const QStringList &names)
    {
        TfrmSelViews step(dm->database(), 0);
        step.start(q);
        for (const QString &name : names)
            chooseView(step, name);
        step.btnNextClick();
    }
    // New report: the wizard from its first step, worked by the script to its end.
    void runWizard(TRepQuery &q, DialogScript &script)
    {
        TQueryWizard wizard(*dm, q, 0);
        wizard.Execute();
        ASSERT_TRUE(script.finished());
    }
    int storedId(const QString &name)
    {
        return scalar(QStringLiteral("select Query_Id from MAKEREPORTSQL where Query_Name = :n"), { { "n", name } })
            .toInt();
    }
};

// Enter in the expression editor and in the parameter dialog: the saved
// report reads back one join, one user field and one parameter, each with
// its two lines.
TEST_P(WizardEditsTest, LineBreaksTypedInTheWizardSurviveSaveAndLoad)
{
    TRepQuery q;
    q.Name = UnnamedReport;
    QString typedJoin, typedField;
    DialogScript script;
    script.then<TfrmSelViews>([](TfrmSelViews &s) {
        chooseView(s, text("销售明细"));
        chooseView(s, text("销售单"));
        s.btnNext->click();
        return s.result();
    });
    script.then<TfrmSetRelations>([&](TfrmSetRelations &s) {
        GridHand hand(s.TSDBMoneyGrid1);
        hand.clickCell(3, 0);
        s.editJoinCondition(); // "..."
        typedJoin = s.cdsRelations.FieldByName(text("JoinOn"))->AsString();
        s.btnNext->click();
        return s.result();
    });
    script.then<TfrmSetExpr>([](TfrmSetExpr &e) {
        e.show();
        typeNewLine(e.memExpr, QString());
        clickButton(e, text("并且"));
        typeKeys(e.memExpr, text("[销售明细.数量] > 0"));
        e.btnOK->click();
        return e.result();
    });
    script.then<TfrmSelFields>([&](TfrmSelFields &s) {
        addColumns(s, text("销售单"), { text("单号") });
        s.sbAddUserField->click();
        typedField = s.rows().row(1).EName;
        s.btnNext->click();
        return s.result();
    });
    script.then<TfrmAddUserField>([](TfrmAddUserField &d) {
        d.show();
        d.sbExpr->click();
        d.edtOutputName->setFocus();
        typeKeys(d.edtOutputName, text("双倍"));
        d.btnOK->click();
        return d.result();
    });
    script.then<TfrmSetExpr>([](TfrmSetExpr &e) {
        e.show();
        typeKeys(e.memExpr, text("[销售明细.数量]"));
        typeNewLine(e.memExpr, text("* 2"));
        e.btnOK->click();
        return e.result();
    });
    script.then<TfrmSetWhere>([](TfrmSetWhere &s) {
        s.sbAddParam->click();
        s.btnNext->click();
        return s.result();
    });
    script.then<TfrmAddParam>([](TfrmAddParam &d) {
        d.show();
        d.edtParameter->setFocus();
        typeKeys(d.edtParameter, text("开始日期"));
        d.memDescription->setFocus();
        typeKeys(d.memDescription, text("从这一天起"));
        typeNewLine(d.memDescription, text("含这一天"));
        d.btnOK->click();
        return d.result();
    });
    script.then<TfrmSetOrder>(pressNext<TfrmSetOrder>);
    script.then<TfrmQueryResult>([](TfrmQueryResult &r) {
        r.show(); // the first showing runs the query, after the parameters
        r.btnSave->click();
        r.btnClose->click();
        return r.result();
    });
    script.then<TfrmInputParam>([](TfrmInputParam &d) {
        d.BitBtn1->click();
        return d.result();
    });
    nameTheReport(script, text("两行"));
    runWizard(q, script);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(typedJoin.contains(u'\n') && typedField.contains(u'\n')) << "the editor handed back no line break";

    TRepQuery loaded;
    ASSERT_EQ(dm->reports().load(storedId(text("两行")), loaded), ReportStore::Load::Loaded);
    ASSERT_EQ(loaded.Relations.count(), 1);
    EXPECT_EQ(loaded.Relations[0]->JoinOn, text("[销售明细.单号]=[销售单.单号]\r\n 并且 [销售明细.数量] > 0"));
    ASSERT_EQ(loaded.Fields.count(), 2);
    EXPECT_EQ(loaded.Fields[1]->OutputName, text("双倍"));
    EXPECT_EQ(loaded.Fields[1]->EName, QString(typedField).replace(u'\n', QStringLiteral("\r\n")));
    ASSERT_EQ(loaded.Parameters.count(), 1);
    EXPECT_EQ(loaded.Parameters[0]->Name, text("开始日期"));
    EXPECT_EQ(loaded.Parameters[0]->Description, text("从这一天起\r\n含这一天 "));
    EXPECT_TRUE(loaded.Parameters[0]->Value.isEmpty());
}

// Step 3 after a click on the title "字段": the total, the name, the removal
// and the move each act on the row the user highlighted, and Next stores the
// order shown. A move puts the sort aside: the order is the user's own.
TEST_P(WizardEditsTest, OutputFieldsSortedByATitleEditTheHighlightedRow)
{
    TRepQuery q;
    q.Name = text("报表");
    chooseViews(q, { text("销售明细") });
    TfrmSelFields step(dm->database());
    step.start(q);
    addColumns(step, text("销售明细"), { text("金额"), text("数量"), text("单号") });
    GridHand hand(step.FlatDBGrid1);
    hand.clickTitle(0);
    ASSERT_EQ(shownColumn(step.cdsFields, "CName"), QStringList({ text("单号"), text("数量"), text("金额") }));
    hand.clickCell(2, 2); // 统计 of 金额
    hand.type(text("合计"));
    hand.clickCell(3, 0); // 输出字段名 of 单号
    hand.type(text("票号"));
    step.btnNext->click();
    ASSERT_EQ(step.NextStep, 4);
    ASSERT_EQ(q.Fields.count(), 3);
    const struct
    {
        const char *cname, *aggregate, *output;
    } stored[] = { { "单号", "", "票号" }, { "数量", "", "数量" }, { "金额", "合计", "金额_合计" } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(q.Fields[i]->CName, text(stored[i].cname)) << i;
        EXPECT_EQ(q.Fields[i]->AggeRate, text(stored[i].aggregate)) << i;
        EXPECT_EQ(q.Fields[i]->OutputName, text(stored[i].output)) << i;
    }

    // The next visit shows the stored order; sorted the other way round, a
    // removal and a move take the highlighted rows.
    step.start(q);
    EXPECT_FALSE(anyMarker(step.FlatDBGrid1));
    hand.clickTitle(0);
    hand.clickTitle(0);
    ASSERT_EQ(shownColumn(step.cdsFields, "CName"), QStringList({ text("金额"), text("数量"), text("单号") }));
    hand.clickCell(0, 0);
    step.btnRemove->click();
    EXPECT_EQ(shownColumn(step.cdsFields, "CName"), QStringList({ text("数量"), text("单号") }));
    hand.clickCell(0, 1);
    step.sbMoveUp->click();
    EXPECT_EQ(shownColumn(step.cdsFields, "CName"), QStringList({ text("单号"), text("数量") }));
    EXPECT_EQ(step.cdsFields.FieldByName(text("CName"))->AsString(), text("单号"));
    EXPECT_FALSE(anyMarker(step.FlatDBGrid1));
    step.btnNext->click();
    ASSERT_EQ(q.Fields.count(), 2);
    EXPECT_EQ(q.Fields[0]->OutputName, text("票号"));
    EXPECT_EQ(q.Fields[1]->CName, text("数量"));
    EXPECT_TRUE(q.FilterText.isEmpty());
}

// An output name no reference can read is refused where it is typed, naming
// the character: in the grid, in the user field's dialog, and at Next for one a
// stored report brings along. A quote is no bracket: [票'号] reads its column.
TEST_P(WizardEditsTest, AnOutputNameNoReferenceCanReadIsRefusedAtTheEdit)
{
    TRepQuery q;
    q.Name = text("报表");
    chooseViews(q, { text("销售明细") });
    TfrmSelFields step(dm->database());
    step.start(q);
    addColumns(step, text("销售明细"), { text("单号") });
    GridHand hand(step.FlatDBGrid1);
    for (const char *typed : { "票]号", "票[号" }) {
        answerer.answerButton(platform::IDOK);
        hand.clickCell(3, 0);
        hand.type(text(typed));
        ASSERT_EQ(answerer.calls().size(), 1) << typed;
        EXPECT_TRUE(answerer.calls()[0].text.contains(text(typed).mid(1, 1))) << answerer.calls()[0].text.toStdString();
        EXPECT_EQ(step.rows().row(0).OutputName, text("单号")) << typed;
        answerer.clear();
        pressKey(QApplication::focusWidget(), Qt::Key_Escape);
    }
    hand.clickCell(3, 0);
    hand.type(text("票'号"));
    EXPECT_EQ(step.rows().row(0).OutputName, text("票'号"));

    DialogScript script;
    script.then<TfrmAddUserField>([this](TfrmAddUserField &d) {
        d.edtEName->setText(text("[销售明细.数量] * 2"));
        d.edtOutputName->setText(text("双倍]"));
        answerer.answerButton(platform::IDOK);
        d.btnOK->click();
        EXPECT_EQ(answerer.calls().size(), 1);
        EXPECT_FALSE(d.result() == QDialog::Accepted);
        answerer.clear();
        d.edtOutputName->setText(text("双倍"));
        d.btnOK->click();
        return d.result();
    });
    step.sbAddUserField->click();
    ASSERT_EQ(step.rows().count(), 2);
    EXPECT_EQ(step.rows().row(1).OutputName, text("双倍"));
    step.btnNext->click();
    ASSERT_EQ(step.NextStep, 4);
    EXPECT_EQ(q.Fields[0]->OutputName, text("票'号"));

    // A stored name with a bracket is changed before the step is left.
    q.Fields[1]->OutputName = text("双]倍");
    step.start(q);
    answerer.answerButton(platform::IDOK);
    step.btnNext->click();
    EXPECT_EQ(step.NextStep, 0);
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_TRUE(answerer.calls()[0].text.contains(text("“]”"))) << answerer.calls()[0].text.toStdString();
}

// Step 5 likewise: the direction, the move and the removal take the
// highlighted key, and the keys are stored in the order shown.
TEST_P(WizardEditsTest, SortKeysSortedByATitleEditTheHighlightedRow)
{
    TRepQuery q;
    q.Name = text("报表");
    for (const char *name : { "A", "B", "C" })
        addField(q, text("V"), text(name), QString(), text(name));
    TfrmSetOrder step;
    step.start(q);
    for (const char *name : { "C", "A", "B" }) {
        step.tvFields->setCurrentItem(step.tvFields->findItems(text(name), Qt::MatchExactly).value(0));
        step.btnAdd->click();
    }
    GridHand hand(step.FlatDBGrid1);
    hand.clickTitle(0);
    ASSERT_EQ(shownColumn(step.cdsFields, "CName"), QStringList({ "A", "B", "C" }));
    hand.clickCell(1, 0);
    hand.type(Descending);
    step.btnNext->click();
    ASSERT_EQ(step.NextStep, 7);
    ASSERT_EQ(q.OrderFields.count(), 3);
    EXPECT_EQ(q.OrderFields[0]->CName, "A");
    EXPECT_EQ(q.OrderFields[0]->Order, Descending);
    EXPECT_EQ(q.OrderFields[1]->CName, "B");
    EXPECT_EQ(q.OrderFields[1]->Order, Ascending);
    EXPECT_EQ(q.OrderFields[2]->Order, Ascending);

    step.start(q);
    hand.clickTitle(0);
    hand.clickTitle(0);
    ASSERT_EQ(shownColumn(step.cdsFields, "CName"), QStringList({ "C", "B", "A" }));
    hand.clickCell(0, 0);
    step.sbMoveDown->click();
    EXPECT_EQ(shownColumn(step.cdsFields, "CName"), QStringList({ "B", "C", "A" }));
    EXPECT_FALSE(anyMarker(step.FlatDBGrid1));
    hand.clickCell(0, 2);
    step.btnRemove->click();
    step.btnNext->click();
    ASSERT_EQ(q.OrderFields.count(), 2);
    EXPECT_EQ(q.OrderFields[0]->CName, "B");
    EXPECT_EQ(q.OrderFields[1]->CName, "C");
    EXPECT_EQ(step.tvFields->item(step.tvFields->count() - 1)->text(), "A");
}

// The parameters stored as 结束日期, 开始日期 and shown sorted by "参数":
// each date typed goes to the parameter on its row, and the run takes the
// range as typed.
TEST_P(WizardEditsTest, ParameterValuesGoToTheRowTheyAreTypedIn)
{
    TRepQuery q;
    q.Name = text("报表");
    chooseViews(q, { text("销售单") });
    q.Fields.add(std::make_unique<TRepField>(
        TRepField { text("销售单"), text("单号"), text("bilLevelCode"), text("字符"), QString(), text("单号") }));
    addParameter(q, text("结束日期"), text("日期"), QString());
    addParameter(q, text("开始日期"), text("日期"), QString());
    q.WhereText = text("[销售单.时间] >= 参数(\"开始日期\") 并且 [销售单.时间] < 参数(\"结束日期\")");
    RecordingMessages messages;
    ReportSql sql(dm->database(), messages);
    TfrmQueryResult window(sql, q);
    DialogScript script;
    script.then<TfrmInputParam>([](TfrmInputParam &d) {
        GridHand hand(d.TSDBMoneyGrid1);
        hand.clickTitle(0);
        hand.clickCell(2, 0);
        hand.type(QStringLiteral("01/01/2004"));
        hand.clickCell(2, 1);
        hand.type(QStringLiteral("02/01/2004"));
        d.BitBtn1->click();
        return d.result();
    });
    window.start(false);
    window.btnRefresh->click();
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(q.Parameters[0]->Value, QStringLiteral("02/01/2004"));
    EXPECT_EQ(q.Parameters[1]->Value, QStringLiteral("01/01/2004"));
    platform::DataSet &rows = window.run().rows();
    ASSERT_TRUE(rows.Active());
    EXPECT_EQ(shownColumn(rows, "Field0"), QStringList({ "B1" }));
}

// 虚拟记录 from the list of views to a saved report and its one row.
TEST_P(WizardEditsTest, AReportOnTheBuiltInViewIsMadeSavedAndRun)
{
    TRepQuery q;
    q.Name = UnnamedReport;
    int shownRows = -1;
    DialogScript script;
    script.then<TfrmSelViews>([](TfrmSelViews &s) {
        EXPECT_EQ(s.lstViews->item(0)->text(), VirtualViewName);
        chooseView(s, VirtualViewName);
        s.btnNext->click();
        return s.result();
    });
    script.then<TfrmSelFields>([](TfrmSelFields &s) {
        QTreeWidgetItem *view = viewNode(s, VirtualViewName);
        EXPECT_TRUE(view && view->childCount() == 1);
        s.tvFields->setCurrentItem(view);
        s.btnAddAll->click();
        s.btnNext->click();
        return s.result();
    });
    script.then<TfrmSetWhere>(pressNext<TfrmSetWhere>);
    script.then<TfrmSetOrder>(pressNext<TfrmSetOrder>);
    script.then<TfrmQueryResult>([&](TfrmQueryResult &r) {
        r.show();
        shownRows = r.run().rows().Active() ? r.run().rows().RecordCount() : -1;
        r.btnSave->click();
        r.btnClose->click();
        return r.result();
    });
    nameTheReport(script, text("公式报表"));
    runWizard(q, script);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(shownRows, 1);

    TRepQuery loaded;
    ASSERT_EQ(dm->reports().load(storedId(text("公式报表")), loaded), ReportStore::Load::Loaded);
    ASSERT_EQ(loaded.Views.count(), 1);
    EXPECT_EQ(loaded.Views[0]->View_Id, VirtualViewId);
    ASSERT_EQ(loaded.Fields.count(), 1);
    RecordingMessages messages;
    ReportSql sql(dm->database(), messages);
    QueryResultRun run(sql, loaded);
    QString why;
    ASSERT_TRUE(run.run(why)) << why.toStdString();
    EXPECT_EQ(run.rows().RecordCount(), 1);
}

// A catalogued view without columns yet is offered with none; after a failed
// read of the catalogue the list of views holds the built-in one alone.
TEST_P(WizardEditsTest, ViewsWithoutColumnsAndAFailedCatalogue)
{
    exec(QStringLiteral("insert into MAKEREPORTDATAVIEW (View_Id, View_Name, Type_ID, Visible) "
                        "values ('PosComputerDateView', '销售日期', 1, 1)"));
    TRepQuery q;
    q.Name = text("报表");
    chooseViews(q, { text("销售日期") });
    TfrmSelFields fields(dm->database());
    ASSERT_NO_THROW(fields.start(q));
    QTreeWidgetItem *view = viewNode(fields, text("销售日期"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->childCount(), 0);

    TfrmSelViews views(dm->database(), 0);
    views.start(q);
    exec(QStringLiteral("alter table MAKEREPORTDATAVIEW rename to MAKEREPORTDATAVIEW_GONE"));
    answerer.answerButton(platform::IDOK);
    views.cmbViewType->setCurrentIndex(1);
    ASSERT_EQ(answerer.calls().size(), 1);
    ASSERT_EQ(views.lstViews->count(), 1);
    EXPECT_EQ(views.lstViews->item(0)->text(), VirtualViewName);
    EXPECT_EQ(views.lstViews->currentRow(), -1);
}

// Each of the wizard's grids keeps its column widths under a section of its
// own in GridIniFile.ini, named after its window.
TEST_P(WizardEditsTest, EachWizardGridKeepsItsWidthsUnderItsOwnName)
{
    TRepQuery q;
    q.Name = text("报表");
    chooseViews(q, { text("销售明细"), text("销售单") });
    q.Fields.add(std::make_unique<TRepField>(
        TRepField { text("销售单"), text("单号"), text("bilLevelCode"), text("字符"), QString(), text("单号") }));
    addParameter(q, text("p"), text("字符"), QString());
    q.OrderFields.add(std::make_unique<TRePurchaseOrderField>(
        TRePurchaseOrderField { text("销售单"), text("单号"), QString(), Ascending }));
    RecordingMessages messages;
    ReportSql sql(dm->database(), messages);
    // Each window shown with its rows, its first column widened, and closed.
    const auto widen = [](widgets::TTsCustomDBGrid *grid) {
        grid->window()->show();
        grid->Columns().GetColumn(0)->SetWidth(77);
    };
    {
        TfrmSelFields w(dm->database());
        w.start(q);
        widen(w.FlatDBGrid1);
    }
    {
        TfrmSetOrder w;
        w.start(q);
        widen(w.FlatDBGrid1);
    }
    {
        TfrmSetRelations w(sql);
        w.start(q);
        widen(w.TSDBMoneyGrid1);
    }
    {
        ParameterInputs inputs;
        TfrmInputParam w(inputs);
        w.Execute(q, false);
        widen(w.TSDBMoneyGrid1);
    }
    {
        TfrmQueryResult w(sql, q);
        w.RunQuery();
        widen(w.TSDBMoneyGrid1);
    }
    const platform::IniFile ini(widgets::TTsCustomDBGrid::gridIniFileName());
    const QStringList sections = ini.ReadSections();
    for (const char *section : { "frmSelFields.FlatDBGrid1", "frmSetOrder.FlatDBGrid1", "frmSetRelations.TSDBMoneyGrid1",
             "frmInputParam.TSDBMoneyGrid1", "frmQueryResult.TSDBMoneyGrid1" })
        EXPECT_TRUE(sections.contains(QString::fromLatin1(section))) << section << ": " << sections.join(u' ').toStdString();
    for (const QString &section : sections)
        EXPECT_FALSE(section.startsWith(u'.')) << section.toStdString();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmSetOrder.FlatDBGrid1"), QStringLiteral("CName"), -1), 77);

    // A new window of the same kind opens with the width its kind left.
    TfrmSetOrder again;
    again.start(q);
    again.show();
    EXPECT_EQ(again.FlatDBGrid1->Columns().GetColumn(0)->Width(), 77);
}

TAVOR_ENGINE_TEST_SUITE(WizardEditsTest);

} // namespace
