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

TAVOR_ENGINE_TEST_SUITE(WizardEditsTest);

} // namespace
