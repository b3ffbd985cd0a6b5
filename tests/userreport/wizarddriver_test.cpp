/*
 * Drives the report wizard, the report list around it and the single step windows through their
 * own widgets, against a sales database set up by the fixture. A blocking call such as Execute()
 * or btnAddNewClick() hands its modal windows to the installed runner, which answers the name
 * dialog and the designer itself and runs the rest with exec(). Inside that nested event loop
 * ModalScript finds the active window and performs the next step on it. Message boxes take their
 * answers from a queue in `answerer`, which also records what was asked. Scripts, queued answers
 * and typed names must therefore be in place before the click that needs them. Afterwards the
 * tests compare the definition in memory, the stored row and the recorded questions.
 */
#include "components/widgets/comboboxl.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/keycodes.h"
#include "reportdbfixture.h"
#include "userreport/definitions/forms/frmuserreport.h"
#include "userreport/definitions/forms/reportlistdataset.h"
#include "userreport/definitions/printstyledm.h"
#include "platform/sheet/f1bookproxy.h"
#include "userreport/designer/frmdesignprintstyle.h"
#include "userreport/designer/frmsetexpression.h"
#include "userreport/designer/frmsetgroup.h"
#include "userreport/viewer/frmshowrep.h"
#include "viewertestsupport.h"
#include "wizardhand.h"
#include "userreport/sql/reportsql.h"
#include "userreport/wizard/forms/frmadduserfield.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/frminputparam.h"
#include "userreport/wizard/forms/frminputrepname.h"
#include "userreport/wizard/forms/frmqueryresult.h"
#include "userreport/wizard/forms/frmselfields.h"
#include "userreport/wizard/forms/frmselviews.h"
#include "userreport/wizard/forms/frmsetfilter.h"
#include "userreport/wizard/forms/frmsetorder.h"
#include "userreport/wizard/forms/frmsetrelations.h"
#include "userreport/wizard/forms/frmsetwhere.h"
#include "userreport/wizard/forms/exprinsertpanel.h"
#include "userreport/wizard/forms/querywizard.h"
#include "userreport/wizard/parameterlist.h"
#include "userreport/wizard/queryresultrun.h"
#include "userreport/wizard/savedreport.h"
#include "userreport/wizard/sortkeylist.h"
#include "tests/userreport/utf8text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QToolButton>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

// Does nothing unless the environment variable names a directory. The result of save() is dropped,
// so a picture that cannot be written does not fail a test.
void screenshot(QWidget *w, const char *name)
{
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty())
        w->grab().toImage().save(QDir(out).filePath(QString::fromLatin1(name)));
}

// Works the modal windows as a user would: the next step of the script runs
// once a modal window of its class is up. A step runs from a timer of its
// own, so a window it opens is worked while it waits. A window that stays up
// unexpected is reported and closed, so a faulty walk fails instead of hanging.
class ModalScript
{
public:
    // A window class and what to do with it. The name is compared through QObject::inherits(), so
    // it has to carry the namespace, and a base class name would match as well.
    struct Step
    {
        const char *windowClass;
        std::function<void(QWidget *)> action;
    };
    // The timer is started here, but it ticks only while an event loop runs, which in these tests
    // is the loop of a modal window. The script must be built before the blocking call and live
    // until that call returns.
    explicit ModalScript(std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    // Counts steps handed out, not steps completed: m_next moves on before the action has run.
    // Read it after the blocking call has returned.
    bool finished() const { return m_next == m_steps.size(); }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        // m_pending covers the gap between choosing a step and running it; without it a second
        // tick could choose the following step for the same window. Ticks with no visible modal
        // window return here too, so they do not count as waiting.
        if (m_pending || !w || !w->isVisible())
            return;
        // Only the next step is compared, so the order of the list is part of the test. A window
        // that belongs to a later step is treated as unexpected.
        if (m_next < m_steps.size() && w->inherits(m_steps[m_next].windowClass)) {
            m_waited = 0;
            m_pending = true;
            // Running the action directly in poll() would keep the timeout of m_timer on the
            // stack, and Qt does not deliver a timer again while its event is still being handled.
            // Windows opened by the action would then find no poll to work them.
            QTimer::singleShot(0, [this, step = m_steps[m_next++]] {
                // Cleared before the action, not after it: the action may block in a further modal
                // window, and the steps for that window come from poll(), which does nothing while
                // the flag is set.
                m_pending = false;
                QWidget *now = QApplication::activeModalWidget();
                // The window can have closed or been covered since it was chosen, so its class is
                // checked again. The assertion leaves only this lambda, and the step counts as
                // used.
                ASSERT_TRUE(now && now->inherits(step.windowClass)) << step.windowClass;
                step.action(now);
            });
            return;
        }
        // 400 ticks of 5 ms give a window about two seconds before it is reported. A matching step
        // resets the count.
        if (++m_waited < 400)
            return;
        m_waited = 0;
        ADD_FAILURE() << "unexpected window " << w->metaObject()->className() << " "
                      << w->windowTitle().toStdString();
        // Rejecting the dialog ends its exec(), so the blocked call returns and the test reaches
        // its own checks. A window that is no QDialog stays up and is reported again after another
        // 400 ticks.
        if (auto *d = qobject_cast<QDialog *>(w))
            d->done(QDialog::Rejected);
    }

    std::vector<Step> m_steps;
    // Index of the next step to hand out; equal to m_steps.size() when none is left.
    size_t m_next = 0;
    bool m_pending = false;
    // Ticks spent with a visible modal window that does not fit the next step.
    int m_waited = 0;
    QTimer m_timer;
};

template<typename T>
T *as(QWidget *w)
{
    // The ASSERT macros need a void function, so a wrong type is recorded with EXPECT and null is
    // returned.
    auto *t = qobject_cast<T *>(w);
    EXPECT_NE(t, nullptr) << "window " << w->windowTitle().toStdString();
    return t;
}

// Every column of the commodity view, no condition and no order, up to the
// result window, where `atResult` works.
std::vector<ModalScript::Step> commodityReport(std::function<void(TfrmQueryResult *)> atResult)
{
    // One view needs no relations step, and fields without totals bring no filter step, so neither
    // is listed. `atResult` is captured by value because the steps outlive this call. It has to
    // close the result window itself, or the wizard stays blocked until the timeout above rejects
    // it.
    return {
        { "userreport::TfrmSelViews", [](QWidget *w) {
            auto *s = as<TfrmSelViews>(w);
            chooseView(*s, u("商品"));
            s->btnNext->click();
        } },
        { "userreport::TfrmSelFields", [](QWidget *w) {
            auto *s = as<TfrmSelFields>(w);
            s->btnAddAllClick();
            s->btnNext->click();
        } },
        { "userreport::TfrmSetWhere", [](QWidget *w) { as<TfrmSetWhere>(w)->btnNext->click(); } },
        { "userreport::TfrmSetOrder", [](QWidget *w) { as<TfrmSetOrder>(w)->btnNext->click(); } },
        { "userreport::TfrmQueryResult", [atResult](QWidget *w) { atResult(as<TfrmQueryResult>(w)); } },
    };
}

void setCell(platform::DataSet &rows, int recNo, const char *field, const QString &value)
{
    // Record numbers start at 1. The cursor stays on this row afterwards, and Post() ends the edit
    // so that the step sees a finished row.
    rows.setRecNo(recNo);
    rows.Edit();
    rows.FieldByName(QString::fromLatin1(field))->setAsString(value);
    rows.Post();
}

// The demo book's sales and the report list on it, as the plug-in shows them.
class WizardDriverTest : public ScriptedSalesTest
{
protected:
    void SetUp() override
    {
        ScriptedSalesTest::SetUp();
        // A fatal failure in the base class returns only from the base SetUp(). Without this check
        // the lines below would go on to use a fixture that is only half built.
        if (HasFatalFailure())
            return;
        // The operator becomes the owner of the reports saved from here on; the first test reads
        // the name back from the stored definition.
        dm->SetOperator(u("王建国"));
        // The name dialog takes the next of `names` (none: cancelled); the
        // wizard's own windows are shown and worked by the script.
        fallback = [this](QWidget &w) {
            // The designer is recorded by its title and never shown, so a script needs no step for
            // it.
            if (auto *d = qobject_cast<TfrmDesignPrintStyle *>(&w)) {
                designerShown << d->windowTitle();
                return 0;
            }
            // The name dialog is not shown either: the text is put in and its OK handler called
            // directly, and result() then tells whether the dialog accepted the name. An empty
            // queue stands for a user who cancels.
            if (auto *d = qobject_cast<TfrmInputRepName *>(&w)) {
                if (names.isEmpty())
                    return int(QDialog::Rejected);
                d->edtPrintStyleName->setText(names.takeFirst());
                d->btnOKClick();
                return d->result();
            }
            // Blocks in a nested event loop, where the script takes over. The cast is unchecked,
            // so whatever reaches this line has to be a QDialog.
            return static_cast<QDialog &>(w).exec();
        };
        // The runner stays installed for as long as the guard lives.
        modal = std::make_unique<ModalRunnerGuard>(fallback);
    }
    void TearDown() override
    {
        // The runner captures `this` and uses the members, so it is taken out before the base
        // class pulls down the data underneath.
        modal.reset();
        ScriptedSalesTest::TearDown();
    }
    int reportCount() { return scalar(u("select count(*) from MAKEREPORTSQL")).toInt(); }
    // A new report of every commodity column, saved as 商品一览 from the wizard.
    void saveCommodityReport(TRepQuery &q)
    {
        // The unnamed marker is what makes Save ask for a name. `q` is the caller's object and
        // holds the saved definition afterwards, which the edit test uses to count the columns.
        q.Name = UnnamedReport;
        TQueryWizard wizard(*dm, q, 0);
        ModalScript script(commodityReport([&](TfrmQueryResult *r) {
            // Queued before the click, because Save opens the name dialog and waits for its answer
            // within that same click.
            names << u("商品一览");
            r->btnSave->click();
            r->btnClose->click();
        }));
        wizard.Execute();
        EXPECT_TRUE(script.finished());
    }

    // Answers for the name dialog, used from the front, one per dialog.
    QStringList names;
    QStringList designerShown;
    // Kept as a member so that a test can install a runner of its own and pass on the windows it
    // does not handle.
    ModalRunner fallback;
    std::unique_ptr<ModalRunnerGuard> modal;
};

TEST_P(WizardDriverTest, NewReportFromTheListThroughEveryStepToItsRows)
{
    // The long walk: three joined views, two totals, a parameter and one step back from the filter
    // to the sort order, followed by the saved definition loaded again.
    TfrmUserReport list(*dm);
    list.setRights(true, true, true);
    bool designed = false;
    std::vector<int> steps;
    auto step = [&](int n) { steps.push_back(n); };

    ModalScript script({
        { "userreport::TfrmSelViews", [&](QWidget *w) {
            step(1);
            auto *s = as<TfrmSelViews>(w);
            EXPECT_EQ(s->windowTitle(), u("未命名-选择数据视图"));
            // The order of choosing matters later: the field tree lists the views in this order,
            // and the fields step picks its branches by index.
            chooseView(*s, u("销售明细"));
            chooseView(*s, u("销售单"));
            chooseView(*s, u("商品"));
            screenshot(s, "userreport-wizard-1-selviews.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmSetRelations", [&](QWidget *w) {
            step(2);
            auto *s = as<TfrmSetRelations>(w);
            // The stored joins, and the blank row the grid opens on.
            EXPECT_EQ(s->cdsRelations.State(), platform::dsInsert);
            screenshot(s, "userreport-wizard-2-setrelations.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmSelFields", [&](QWidget *w) {
            step(3);
            auto *s = as<TfrmSelFields>(w);
            ASSERT_EQ(s->tvFields->topLevelItemCount(), 3);
            // Branch 2 is the third view chosen, the commodity, and its child 2 becomes the name
            // column. Branch 0 is the sales line, whose child 4 is the amount.
            s->tvFields->setCurrentItem(s->tvFields->topLevelItem(2)->child(2));
            s->btnAddClick();
            s->tvFields->setCurrentItem(s->tvFields->topLevelItem(0)->child(4));
            s->btnAddClick();
            // A total on row 2 is what brings in the filter step after the sort order, and it
            // names the result column 金额_合计, which the filter refers to.
            setCell(s->cdsFields, 2, "Aggerate", u("合计"));
            // The click returns only after the user-field dialog has been worked by the next step
            // of the script, so the third row exists when the following line counts it.
            s->sbAddUserField->click(); // the user-field dialog is the next window
            ASSERT_EQ(s->rows().count(), 3);
            setCell(s->cdsFields, 3, "Aggerate", u("计数"));
            screenshot(s, "userreport-wizard-3-selfields.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmAddUserField", [&](QWidget *w) {
            auto *d = as<TfrmAddUserField>(w);
            // The user field is the amount once more under another name; with the count set on its
            // row it yields the number of sales lines per commodity.
            d->edtEName->setText(u("[销售明细.金额]"));
            d->edtOutputName->setText(u("笔数"));
            d->cmbDataType->setCurrentIndex(d->cmbDataType->findText(u("整数")));
            screenshot(d, "userreport-wizard-3-adduserfield.png");
            d->btnOK->click();
        } },
        { "userreport::TfrmSetWhere", [&](QWidget *w) {
            step(4);
            auto *s = as<TfrmSetWhere>(w);
            // The condition below refers to the parameter by this name. Its value is not given
            // here but asked for just before the first run.
            EXPECT_TRUE(s->AddParameter(u("起始日期"), u("日期"), u("从此日起")));
            s->memExpr->setPlainText(u(" [销售单.时间] >= 参数(\"起始日期\")"));
            screenshot(s, "userreport-wizard-4-setwhere.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmSetOrder", [&](QWidget *w) {
            step(5);
            auto *s = as<TfrmSetOrder>(w);
            ASSERT_EQ(s->tvFields->count(), 3);
            // Row 1 counts from 0 and is the summed amount. Sorted descending, it puts 1100 ahead
            // of 300 in the result.
            s->tvFields->setCurrentRow(1);
            s->btnAddClick();
            setCell(s->cdsFields, 1, "Order", Descending);
            screenshot(s, "userreport-wizard-5-setorder.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmSetFilter", [&](QWidget *w) {
            step(6);
            auto *s = as<TfrmSetFilter>(w);
            // Typed and then left with Prior: the text and the chosen sort field must both still
            // be there when the two steps come up again.
            s->memFilter->setPlainText(u("[查询结果.金额_合计] > 100"));
            s->btnPrior->click(); // back to the sort order, which comes up again
        } },
        { "userreport::TfrmSetOrder", [&](QWidget *w) {
            step(5);
            auto *s = as<TfrmSetOrder>(w);
            EXPECT_EQ(s->cdsFields.RecordCount(), 1);
            s->btnNext->click();
        } },
        { "userreport::TfrmSetFilter", [&](QWidget *w) {
            step(6);
            auto *s = as<TfrmSetFilter>(w);
            EXPECT_EQ(s->memFilter->toPlainText(), u("[查询结果.金额_合计] > 100"));
            screenshot(s, "userreport-wizard-6-setfilter.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmInputParam", [&](QWidget *w) {
            step(7);
            // The parameter dialog comes before the first run.
            auto *d = as<TfrmInputParam>(w);
            platform::DataSet *rows = d->TSDBMoneyGrid1->DataSource()->dataSet();
            ASSERT_EQ(rows->RecordCount(), 1);
            // Besides limiting this run, the value typed here is stored with the definition, as
            // the last check of the test shows.
            setCell(*rows, 1, "InputValue", u("01/01/2004"));
            screenshot(d, "userreport-wizard-7-inputparam.png");
            d->BitBtn1->click();
        } },
        { "userreport::TfrmQueryResult", [&](QWidget *w) {
            auto *r = as<TfrmQueryResult>(w);
            platform::DataSet &rows = r->run().rows();
            // Each row is written as name=sum/count. The mineral water has lines of 500 and 600,
            // hence 1100/2. The ice tea has lines of 300 and 2000, and the date leaves only the
            // first, hence 300/1. The milk, with 50, could not pass the filter of more than 100.
            QStringList got;
            for (rows.First(); !rows.Eof(); rows.Next())
                got << rows.Fields(0)->AsString() + u("=") + QString::number(rows.Fields(1)->AsFloat())
                        + u("/") + rows.Fields(2)->AsString();
            EXPECT_EQ(got, QStringList({ u("天然矿泉水550ml=1100/2"), u("冰红茶饮料500ml=300/1") }));
            // Numbers 85 wide; an unbounded text column no wider than the window can show beside them.
            widgets::TGXDBGridColumns &cols = r->TSDBMoneyGrid1->Columns();
            EXPECT_EQ(cols[0]->Title()->Caption(), u("名称"));
            EXPECT_LE(cols[0]->Width(), 200);
            EXPECT_EQ(cols[1]->Width(), 85);
            EXPECT_EQ(cols[2]->Width(), 85);
            screenshot(r, "userreport-wizard-7-queryresult.png");
            // Preview and design want a saved scheme; preview also a layout.
            answerer.answerButton(platform::IDOK).answerButton(platform::IDOK);
            r->btnTsReportPreview->click();
            r->btnDesign->click();
            names << u("商品销售");
            // Saving renames the open query, which the window title shows at once. The refusal to
            // preview then changes from a missing scheme to a missing layout.
            r->btnSave->click();
            EXPECT_EQ(r->windowTitle(), u("商品销售-查询结果"));
            answerer.answerButton(platform::IDOK);
            r->btnTsReportPreview->click();
            // Replaces the wizard's own hook, so no designer opens. It checks what a designer
            // would be given: the new name, a real id and no layout yet.
            r->designReport = [&](TRepQuery &q, SavedReport &report) {
                designed = q.Name == u("商品销售") && !report.hasLayout() && report.queryId() >= FirstQueryId;
            };
            r->btnDesign->click();
            r->btnClose->click(); // saved: closing asks nothing
        } },
    });
    list.btnAddNewClick();
    EXPECT_TRUE(script.finished());
    // 5 and 6 appear twice because of the step back. The user-field dialog and the result window
    // add no number.
    EXPECT_EQ(steps, (std::vector<int> { 1, 2, 3, 4, 5, 6, 5, 6, 7 }));
    EXPECT_TRUE(designed);

    QStringList shown;
    for (const platform::DialogRequest &call : answerer.calls())
        shown << call.text;
    EXPECT_EQ(shown,
        QStringList({ u("请先保存查询方案!"), u("请先保存查询方案!"), u("请先设计报表格式!") }));

    // Saved once, and the list shows it; loaded back it runs the same.
    ASSERT_EQ(reportCount(), 1);
    // The list must have moved to the new report by itself; no refresh is called here.
    EXPECT_EQ(list.reports().currentName(), u("商品销售"));
    TRepQuery loaded;
    ASSERT_EQ(dm->reports().load(list.reports().currentId(), loaded), ReportStore::Load::Loaded);
    ASSERT_EQ(loaded.Fields.count(), 3);
    // A totalled field is stored under its output name, an underscore and the total: 笔数 with 计数
    // gives 笔数_计数.
    EXPECT_EQ(loaded.Fields[2]->OutputName, u("笔数_计数"));
    EXPECT_EQ(loaded.Owner, u("王建国"));
    ASSERT_EQ(loaded.OrderFields.count(), 1);
    EXPECT_EQ(loaded.OrderFields[0]->Order, Descending);
    EXPECT_EQ(loaded.FilterText, u("[查询结果.金额_合计] > 100"));
    EXPECT_EQ(loaded.Parameters[0]->Value, u("01/01/2004"));
}

// A report author's whole path: list, every step, rows, a name, a designed
// layout with a group and expression cells, the viewer, a workbook and a PDF.
TEST_P(WizardDriverTest, AuthorsPathFromTheListToAPrintedReport)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("商品销售.pdf"));
    // The global is lent the fixture's module for this walk and put back below, since the fixture
    // owns that object.
    TdmPrintStyle *previous = dmPrintStyle;
    dmPrintStyle = dm.get();
    TfrmUserReport list(*dm);
    list.setRights(true, true, true);
    list.resize(1280, 800);
    list.show();
    screenshot(&list, "userreport-path-0-list-empty.png");

    // Taken in the order of the double clicks in the designer: first the group header, then the
    // subtotal.
    QStringList typed = { u("'商品:' + [名称]"), u("SUM([金额])") };
    QStringList viewerCells;
    bool designed = false, previewed = false;
    // Goes in over the fixture's runner and handles the designer, its dialogs and the viewer
    // without exec(), so they need no script steps. What it does not handle goes on to `fallback`.
    ModalRunnerGuard path([&](QWidget &w) {
        // The designer's own expression and group dialogs, typed into.
        if (auto *e = qobject_cast<TfrmSetExpression *>(&w)) {
            e->memExpr->setPlainText(typed.isEmpty() ? QString() : typed.takeFirst());
            // One text is already taken here, so one left means the first dialog and none left
            // means the sum.
            screenshot(e, typed.size() == 1 ? "userreport-path-8-setexpression.png" : "userreport-path-8-setexpression-sum.png");
            e->btnOK->click();
            return e->result();
        }
        if (auto *g = qobject_cast<TfrmSetGroup *>(&w)) {
            g->Edit1->setText(u("[名称]"));
            screenshot(g, "userreport-path-8-setgroup.png");
            g->btnOK->click();
            return g->result();
        }
        // Only takes the picture. Control falls through to `fallback` at the end, which types the
        // name.
        if (auto *n = qobject_cast<TfrmInputRepName *>(&w))
            screenshot(n, "userreport-path-7-inputrepname.png");
        if (auto *d = qobject_cast<TfrmDesignPrintStyle *>(&w)) {
            d->resize(1280, 800);
            d->show();
            screenshot(d, "userreport-path-8-designer-default.png");
            // The group is inserted before any cell is typed into, because rows 5 and 9 serve as
            // its header and subtotal only once it is there. The viewer check finds both texts,
            // once per commodity.
            d->book().SetSelection(6, 3, 6, 3);
            d->mnuGroupInsertClick();
            d->book().SetSelection(5, 3, 5, 3);
            d->F1BookDblClick(5, 3);
            d->book().SetSelection(9, 4, 9, 4);
            d->F1BookDblClick(9, 4);
            d->book().SetSelection(5, 3, 5, 3);
            d->F1BookSelChange();
            screenshot(d, "userreport-path-9-designer-group.png");
            d->mnuFileSaveClick();
            // An unmodified book shows that the save took effect. The designer puts the typed
            // expression in braces, so SUM([金额]) is read back as {SUM([金额])}.
            designed = !d->book().Modified() && d->layout().groupCount() == 1
                && d->book().TextRC(9, 4) == u("{SUM([金额])}");
            d->close();
            return 0;
        }
        if (auto *v = qobject_cast<TfrmShowRep *>(&w)) {
            previewed = true;
            v->resize(1280, 800);
            v->show();
            screenshot(v, "userreport-path-10-viewer.png");
            platform::TF1Book &b = v->sheet();
            // Rows and columns count from 1. Empty cells and rows are skipped, so the expected
            // list holds only visible text, with the cells of one row joined by a bar.
            for (int r = 1; r <= b.LastRow(); ++r) {
                QStringList cells;
                for (int c = 1; c <= b.LastCol(); ++c)
                    if (!b.TextRC(r, c).isEmpty())
                        cells << b.TextRC(r, c);
                if (!cells.isEmpty())
                    viewerCells << cells.join(u'|');
            }
            {
                // The file name is given without an extension; the check at the end looks for the
                // .xlsx file. The inner block ends this guard before the print dialog gets its
                // own.
                ModalRunnerGuard save(userreporttest::chooseFile(dir.filePath(u("商品销售")), 2));
                v->menuSaveAs->trigger();
            }
            {
                ModalRunnerGuard print(userreporttest::printToPdf(pdf));
                v->btnPrint->click();
            }
            v->close();
            return 0;
        }
        return fallback(w);
    });

    ModalScript script({
        { "userreport::TfrmSelViews", [&](QWidget *w) {
            auto *s = as<TfrmSelViews>(w);
            chooseView(*s, u("销售明细"));
            chooseView(*s, u("销售单"));
            chooseView(*s, u("商品"));
            screenshot(s, "userreport-path-1-selviews.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmSetRelations", [&](QWidget *w) {
            auto *s = as<TfrmSetRelations>(w);
            screenshot(s, "userreport-path-2-setrelations.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmSelFields", [&](QWidget *w) {
            auto *s = as<TfrmSelFields>(w);
            s->tvFields->setCurrentItem(s->tvFields->topLevelItem(2)->child(2));
            s->btnAddClick();
            s->tvFields->setCurrentItem(s->tvFields->topLevelItem(0)->child(4));
            s->btnAddClick();
            screenshot(s, "userreport-path-3-selfields.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmSetWhere", [&](QWidget *w) {
            auto *s = as<TfrmSetWhere>(w);
            // No parameter is named, so the run starts without asking for input and the script
            // lists no such window.
            s->memExpr->setPlainText(u(" [销售明细.金额] > 0"));
            screenshot(s, "userreport-path-4-setwhere.png");
            s->btnNext->click();
        } },
        { "userreport::TfrmSetOrder", [&](QWidget *w) {
            auto *s = as<TfrmSetOrder>(w);
            s->tvFields->setCurrentRow(0);
            s->btnAddClick();
            screenshot(s, "userreport-path-5-setorder.png");
            s->btnNext->click();
        } },
        // No totals: the filter step is passed over.
        { "userreport::TfrmQueryResult", [&](QWidget *w) {
            auto *r = as<TfrmQueryResult>(w);
            r->resize(1280, 800);
            // Five sales lines, two for the tea, two for the water and one for the milk; without
            // totals they are not grouped.
            EXPECT_EQ(r->run().rows().RecordCount(), 5);
            // The names are shown whole, and the grid's cursor is left on the first row.
            EXPECT_GE(r->TSDBMoneyGrid1->Columns()[0]->Width(),
                QFontMetrics(r->TSDBMoneyGrid1->font()).horizontalAdvance(u("冰红茶饮料500ml")));
            EXPECT_EQ(r->run().rows().RecNo(), 1);
            screenshot(r, "userreport-path-7-queryresult.png");
            // The order is required: design is refused before the scheme is saved, and preview
            // before a layout exists. Either refusal would show a message and break the check for
            // no questions.
            names << u("商品销售");
            r->btnSave->click();
            r->btnDesign->click();
            r->btnTsReportPreview->click();
            r->btnClose->click();
        } },
    });
    list.btnAddNewClick();
    screenshot(&list, "userreport-path-11-list.png");
    // Restored ahead of the checks, because an ASSERT further down can leave the test early.
    dmPrintStyle = previous;
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(designed);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(answerer.calls().isEmpty()) << answerer.calls().value(0).text.toStdString();
    EXPECT_EQ(list.reports().currentName(), u("商品销售"));
    // Title, column heads, a header, lines and a subtotal per commodity; lines
    // of one name come in the order of their amounts, on every engine.
    EXPECT_EQ(viewerCells,
        QStringList({ u("商品销售"), u("名称|金额"), u("商品:冰红茶饮料500ml"), u("冰红茶饮料500ml|300"),
            u("冰红茶饮料500ml|2000"), u("2300"), u("商品:天然矿泉水550ml"), u("天然矿泉水550ml|500"),
            u("天然矿泉水550ml|600"), u("1100"), u("商品:纯牛奶250ml"), u("纯牛奶250ml|50"), u("50") }));
    EXPECT_TRUE(QFile::exists(dir.filePath(u("商品销售.xlsx"))));
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5).startsWith("%PDF"));
}

TEST_P(WizardDriverTest, CancelAnywhereEndsTheRunAndSavesNothing)
{
    // Walks forward, back and out again with a single view, so the relations step is skipped in
    // both directions.
    TRepQuery q;
    q.Name = UnnamedReport;
    ModalScript script({
        { "userreport::TfrmSelViews", [&](QWidget *w) {
            auto *s = as<TfrmSelViews>(w);
            chooseView(*s, u("销售单"));
            s->btnNext->click(); // one view: straight to the output fields
        } },
        { "userreport::TfrmSelFields", [&](QWidget *w) {
            auto *s = as<TfrmSelFields>(w);
            s->btnPrior->click(); // one view: back to the data views
        } },
        { "userreport::TfrmSelViews", [&](QWidget *w) {
            auto *s = as<TfrmSelViews>(w);
            EXPECT_EQ(s->lstSelected->count(), 1);
            s->btnCancel->click();
        } },
    });
    TQueryWizard(*dm, q, 0).Execute();
    EXPECT_TRUE(script.finished());
    // Cancelling does not undo the steps: the chosen view stays in the query object. Only the
    // database is left as it was.
    EXPECT_EQ(q.Views.count(), 1);
    EXPECT_EQ(reportCount(), 0);
}

TEST_P(WizardDriverTest, EveryStepHasItsDialogs)
{
    TRepQuery q;
    q.Name = UnnamedReport;
    // Nothing is executed here. The hooks must be set by the constructor and the step accessors
    // alone, since a step with an empty hook would lack that dialog.
    TQueryWizard wizard(*dm, q, 0);
    EXPECT_TRUE(wizard.setRelations().editCondition);
    EXPECT_TRUE(wizard.selFields().editExpression);
    EXPECT_TRUE(wizard.setWhere().pickField);
    EXPECT_TRUE(wizard.setWhere().pickFunction);
    EXPECT_TRUE(wizard.setWhere().askLikePattern);
    EXPECT_TRUE(wizard.setFilter().pickField);
    EXPECT_TRUE(wizard.setFilter().pickFunction);
    EXPECT_TRUE(wizard.queryResult().report().askName);
    EXPECT_TRUE(wizard.queryResult().previewReport);
    EXPECT_TRUE(wizard.queryResult().designReport);
    // The name dialog's answer is what the scheme is saved under.
    names << u("新报表");
    EXPECT_EQ(wizard.queryResult().report().askName(), std::optional<QString>(u("新报表")));
    // The single queued name was used by the call before, so this dialog counts as cancelled and
    // gives no name rather than an empty one.
    EXPECT_EQ(wizard.queryResult().report().askName(), std::nullopt);
}

TEST_P(WizardDriverTest, ParametersMadeInTheFunctionDialogJoinTheConditionStepsList)
{
    TRepQuery q;
    q.Name = u("报表");
    MessageBoxTranslationMessages messages;
    ReportSql sql(dm->database(), messages);
    // The step is built alone, without a wizard, so the test supplies the hook that would open the
    // function dialog.
    TfrmSetWhere step(sql);
    step.pickFunction = [](TRepQuery &query) {
        ParameterList(query).AddParameter(u("止日"), u("日期"), QString());
        return QString(); // cancelled, yet the parameter stays
    };
    step.start(q);
    step.show();
    EXPECT_EQ(step.lstParameters->count(), 0);
    // The panel's button is found by its caption. Its click runs the hook above, after which the
    // step must list the new parameter even though no text came back.
    for (QPushButton *b : step.insertPanel->findChildren<QPushButton *>())
        if (b->text() == u("函数"))
            b->click();
    ASSERT_EQ(step.lstParameters->count(), 1);
    EXPECT_EQ(step.lstParameters->item(0)->text(), u("止日"));
    EXPECT_TRUE(step.memExpr->toPlainText().isEmpty());
}

TEST_P(WizardDriverTest, AStepThatCannotBeShownSaysWhyAndEndsTheRun)
{
    TRepQuery q;
    q.Name = u("旧报表");
    auto gone = std::make_unique<TRepView>();
    // Names a view the database does not have. The first step can still be shown with it; the
    // trouble comes on the way to the next one.
    gone->View_Id = gone->View_Name = gone->Alias = u("NoSuchView");
    q.Views.add(std::move(gone));
    ModalScript script({
        { "userreport::TfrmSelViews", [&](QWidget *w) { as<TfrmSelViews>(w)->btnNext->click(); } },
    });
    answerer.answerButton(platform::IDOK);
    TQueryWizard(*dm, q, 0).Execute();
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].caption, u("系统信息"));
    // Compared without regard to case, so the message may quote the name as stored or in a form
    // the engine has folded.
    EXPECT_TRUE(answerer.calls()[0].text.contains(u("nosuchview"), Qt::CaseInsensitive))
        << answerer.calls()[0].text.toStdString();
}

TEST_P(WizardDriverTest, ClosingAnUnsavedResultAsksAndACancelledNameKeepsItOpen)
{
    TRepQuery q;
    q.Name = UnnamedReport;
    TQueryWizard wizard(*dm, q, 0);
    ModalScript script(commodityReport([&](TfrmQueryResult *r) {
        EXPECT_GT(r->run().rows().RecordCount(), 0);
        // Yes, then a cancelled name: not saved and still open.
        answerer.answerButton(platform::IDYES);
        r->btnClose->click();
        EXPECT_TRUE(r->isVisible());
        // Yes and a taken name: the store's refusal, still open.
        names << u("已有");
        answerer.answerButton(platform::IDYES).answerButton(platform::IDOK);
        r->btnClose->click();
        EXPECT_TRUE(r->isVisible());
        answerer.answerButton(platform::IDNO);
        r->btnClose->click();
    }));
    TRepQuery other;
    other.Name = UnnamedReport;
    // Takes the name beforehand, so that the second attempt to save is refused. The script already
    // exists but stays idle until Execute() opens a window.
    dm->reports().save(other, 0, u("已有"), u("DBA"), QDate(2026, 12, 1));
    wizard.Execute();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(q.Name, UnnamedReport);
    EXPECT_EQ(reportCount(), 1);
    // The four are the question answered yes, the question answered yes again, the refusal
    // confirmed with OK, and the question answered no. The cancelled name dialog adds none, as it
    // goes through the runner.
    ASSERT_EQ(answerer.calls().size(), 4);
    EXPECT_EQ(answerer.calls()[0].text, u("你确认是否保存报表查询方案?"));
    EXPECT_EQ(answerer.calls()[2].caption, u("系统信息"));
    EXPECT_EQ(answerer.calls()[2].text, ReportStore::nameCheckText(NameCheck::Taken));
}

TEST_P(WizardDriverTest, SavedReportFindsTheLayoutFromTenBytes)
{
    TRepQuery q;
    q.Name = UnnamedReport;
    SavedReport report(dm->reports(), 0, u("DBA"));
    QString message;
    // With no askName set, an unnamed query has no way to get a name, which counts as cancelled
    // rather than refused.
    EXPECT_EQ(report.save(q, message), SavedReport::Outcome::Cancelled); // no name dialog
    EXPECT_EQ(report.previewRefusal(q), u("请先保存查询方案!"));
    EXPECT_EQ(report.designRefusal(q), u("请先保存查询方案!"));
    report.askName = [] { return std::optional<QString>(u("月报")); };
    ASSERT_EQ(report.save(q, message), SavedReport::Outcome::Saved) << message.toStdString();
    const int id = report.queryId();
    // The table was empty, so the first report gets the lowest id.
    EXPECT_EQ(id, FirstQueryId);
    EXPECT_EQ(q.Name, u("月报"));
    // Design needs only a saved scheme, whereas preview also needs a layout, as the loop below
    // shows.
    EXPECT_TRUE(report.designRefusal(q).isEmpty());
    // A second save writes over the same row.
    ASSERT_EQ(report.save(q, message), SavedReport::Outcome::Saved);
    EXPECT_EQ(report.queryId(), id);
    EXPECT_EQ(reportCount(), 1);

    // Sizes on both sides of the limit: 0 and 9 bytes count as no layout, 10 bytes as one. The
    // content is not looked at, since ten letters x pass.
    for (const auto &[bytes, refusal] : { std::pair { 0, "请先设计报表格式!" }, std::pair { 9, "请先设计报表格式!" },
             std::pair { 10, "" } }) {
        // Written straight to the table, behind the back of `report`, so its answers must come
        // from the stored row and not from a remembered state.
        exec(u("update MAKEREPORTSQL set ReportFile = :f"), { { u("f"), QByteArray(bytes, 'x') } });
        EXPECT_EQ(report.previewRefusal(q), u(refusal)) << bytes;
        EXPECT_EQ(report.hasLayout(), bytes >= MinWorkbookBytes);
    }

    // A second new report under a taken name is refused; nothing is written.
    TRepQuery second;
    second.Name = UnnamedReport;
    SavedReport other(dm->reports(), 0, u("DBA"));
    other.askName = [] { return std::optional<QString>(u("月报")); };
    // After a refusal the query keeps its unnamed marker and the reason is handed back in
    // `message`.
    EXPECT_EQ(other.save(second, message), SavedReport::Outcome::Refused);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(second.Name, UnnamedReport);
    EXPECT_EQ(reportCount(), 1);
}

TEST_P(WizardDriverTest, OpeningASavedReportRunsItInBrowseMode)
{
    TRepQuery q;
    saveCommodityReport(q);
    TfrmUserReport list(*dm);
    // Opening needs none of the three rights.
    list.setRights(false, false, false);
    // Starts at a value no row count can have, so a step that never ran cannot satisfy the last
    // check.
    int rows = -1;
    ModalScript script({
        { "userreport::TfrmQueryResult", [&](QWidget *w) {
            auto *r = as<TfrmQueryResult>(w);
            EXPECT_EQ(r->windowTitle(), u("商品一览-查询结果"));
            EXPECT_FALSE(r->btnPrior->isEnabled());
            EXPECT_FALSE(r->btnSave->isEnabled());
            EXPECT_TRUE(r->btnDesign->isEnabled());
            rows = r->run().rows().RecordCount();
            // The designer opens on the saved report (a new layout: none is stored).
            r->btnDesign->click();
            EXPECT_EQ(designerShown.size(), 1);
            // A stored workbook that is no layout reaches the report engine, which says so.
            exec(u("update MAKEREPORTSQL set ReportFile = :f"), { { u("f"), QByteArray(16, 'x') } });
            answerer.answerButton(platform::IDOK);
            r->btnTsReportPreview->click();
            r->btnClose->click(); // browse mode: closing asks nothing
        } },
    });
    // Only the questions asked after this point are compared, whatever the saving above has
    // recorded.
    const qsizetype asked = answerer.calls().size();
    list.btnOpenClick();
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(answerer.calls().size(), asked + 1);
    EXPECT_EQ(answerer.calls().last().text, u("创建报表时出错,请检查你的报表格式"));
    EXPECT_EQ(rows, scalar(u("select count(*) from Commodity")).toInt());
}

TEST_P(WizardDriverTest, EditingASavedReportWritesOverItsRow)
{
    TRepQuery q;
    saveCommodityReport(q);
    ASSERT_EQ(reportCount(), 1);
    // Taken from the definition just saved; the script removes one field, so one fewer must be
    // loaded at the end.
    const int columns = q.Fields.count();
    TfrmUserReport list(*dm);
    list.setRights(true, true, true);
    const int id = list.reports().currentId();
    const qsizetype asked = answerer.calls().size();
    ModalScript script({
        { "userreport::TfrmSelViews", [&](QWidget *w) {
            auto *s = as<TfrmSelViews>(w);
            EXPECT_EQ(s->windowTitle(), u("商品一览-选择数据视图"));
            s->btnNext->click();
        } },
        { "userreport::TfrmSelFields", [&](QWidget *w) {
            auto *s = as<TfrmSelFields>(w);
            // Removes the current row of the field grid, the one the step opens on.
            s->btnRemoveClick();
            s->btnNext->click();
        } },
        { "userreport::TfrmSetWhere", [&](QWidget *w) { as<TfrmSetWhere>(w)->btnNext->click(); } },
        { "userreport::TfrmSetOrder", [&](QWidget *w) { as<TfrmSetOrder>(w)->btnNext->click(); } },
        { "userreport::TfrmQueryResult", [&](QWidget *w) {
            auto *r = as<TfrmQueryResult>(w);
            r->btnSave->click(); // a named report: no name is asked
            r->btnClose->click();
        } },
    });
    list.btnEditClick();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(answerer.calls().size(), asked);
    EXPECT_EQ(reportCount(), 1);
    TRepQuery loaded;
    // Loaded by the id noted before the edit. Together with the unchanged row count this shows
    // that the row was written over, not replaced by a new one.
    ASSERT_EQ(dm->reports().load(id, loaded), ReportStore::Load::Loaded);
    EXPECT_EQ(loaded.Name, u("商品一览"));
    EXPECT_EQ(loaded.Fields.count(), columns - 1);
}

void sendKey(QWidget *target, int vk, platform::ShiftState shift = {})
{
    // sendEvent() delivers at once and does not take ownership, so the event is held here and
    // freed on return. It goes to the given widget whether or not that has the focus.
    std::unique_ptr<QKeyEvent> event = platform::keyEventFromVirtualKey(vk, shift);
    QApplication::sendEvent(target, event.get());
}

TEST_P(WizardDriverTest, GridsMakeNoRowsFromTheKeyboard)
{
    TRepQuery q;
    q.Name = u("报表");
    // Two plain integer fields serve both windows: the sort step can pick them, and the fields
    // step shows them as its rows.
    for (const char *n : { "A", "B" }) {
        auto f = std::make_unique<TRepField>();
        f->View_Alias = u("V");
        f->CName = f->OutputName = u(n);
        f->DataType = u("整数");
        q.Fields.add(std::move(f));
    }
    TfrmSetOrder order;
    order.start(q);
    order.show();
    // Each click moves one field over, so two clicks give the two rows the loop expects.
    order.btnAddClick();
    order.btnAddClick();
    TfrmSelFields fields(dm->database());
    fields.start(q);
    fields.show();
    struct Grid
    {
        // Pairs a grid with the data set behind it; the data set is held by reference, so the
        // checks see the live state.
        widgets::TFlatDBGrid *grid;
        platform::DataSet &rows;
    };
    for (Grid g : { Grid { order.FlatDBGrid1, order.cdsFields }, Grid { fields.FlatDBGrid1, fields.cdsFields } }) {
        ASSERT_EQ(g.rows.RecordCount(), 2);
        g.grid->setFocus();
        // On the last row, Down is the key that would append a row in a grid that allows it.
        g.rows.Last();
        sendKey(g.grid, platform::VK_DOWN);
        sendKey(g.grid, platform::VK_INSERT);
        sendKey(g.grid, platform::VK_DELETE, platform::ssCtrl);
        // Browse state shows that no insert was begun and left open, which the record count alone
        // might not reveal.
        EXPECT_EQ(g.rows.State(), platform::dsBrowse);
        EXPECT_EQ(g.rows.RecordCount(), 2);
        EXPECT_EQ(g.rows.RecNo(), 2);
        // Up still moves.
        sendKey(g.grid, platform::VK_UP);
        EXPECT_EQ(g.rows.RecNo(), 1);
    }
    EXPECT_TRUE(answerer.calls().isEmpty());
}

TEST_P(WizardDriverTest, JoinGridMenuKeysAndConditionButton)
{
    TRepQuery q;
    q.Name = u("报表");
    // The views step is used on its own to fill the query: Next looks up the stored join between
    // the two views and puts it into Relations.
    TfrmSelViews views(dm->database(), 0);
    views.start(q);
    chooseView(views, u("销售明细"));
    chooseView(views, u("销售单"));
    views.btnNextClick();
    ASSERT_EQ(q.Relations.count(), 1);

    MessageBoxTranslationMessages messages;
    ReportSql sql(dm->database(), messages);
    TfrmSetRelations step(sql);
    step.start(q);
    step.show();
    // The blank row: untouched, it goes when the rows are checked.
    EXPECT_EQ(step.cdsRelations.State(), platform::dsInsert);
    EXPECT_EQ(step.pmnOperate->actions().size(), 2);
    EXPECT_EQ(step.menuAppend->text(), u("增加关系"));
    EXPECT_EQ(step.menuDelete->text(), u("删除关系"));

    // The condition button edits the current row's JoinOn through the editor.
    step.cdsRelations.First();
    QString seen;
    step.editCondition = [&](TRepQuery &, QString &text) {
        seen = text;
        text = u("[销售明细.单号]=[销售单.单号] 并且 1=1");
        return true;
    };
    // Column 3 holds the join condition; the button acts only while that column is selected.
    step.TSDBMoneyGrid1->SetSelectedIndex(3);
    step.editJoinCondition();
    EXPECT_EQ(seen, u("[销售明细.单号]=[销售单.单号]"));
    EXPECT_EQ(step.cdsRelations.FieldByName(u("JoinOn"))->AsString(), u("[销售明细.单号]=[销售单.单号] 并且 1=1"));
    // Elsewhere than the condition the button does nothing.
    step.TSDBMoneyGrid1->SetSelectedIndex(0);
    // Cleared so that a call of the editor would show: it would fill `seen` with the condition
    // again.
    seen.clear();
    step.editJoinCondition();
    EXPECT_TRUE(seen.isEmpty());

    // Ctrl+Insert appends; Insert alone does nothing; Ctrl+Delete asks first.
    step.TSDBMoneyGrid1->setFocus();
    sendKey(step.TSDBMoneyGrid1, platform::VK_INSERT, platform::ssCtrl);
    EXPECT_EQ(step.cdsRelations.State(), platform::dsInsert);
    // Drops the row just appended, so that the plain Insert below starts from browse state.
    step.cdsRelations.Cancel();
    sendKey(step.TSDBMoneyGrid1, platform::VK_INSERT);
    EXPECT_EQ(step.cdsRelations.State(), platform::dsBrowse);
    // The answers are used in order: No for Ctrl+Delete, which keeps the row, and Yes for the menu
    // entry, which removes it.
    answerer.answerButton(platform::IDNO).answerButton(platform::IDYES);
    sendKey(step.TSDBMoneyGrid1, platform::VK_DELETE, platform::ssCtrl);
    EXPECT_EQ(step.cdsRelations.RecordCount(), 1);
    step.menuDelete->trigger();
    EXPECT_EQ(step.cdsRelations.RecordCount(), 0);
    ASSERT_EQ(answerer.calls().size(), 2);
    EXPECT_EQ(answerer.calls()[0].text, u("请确认是否删除当前关系?"));
    EXPECT_EQ(answerer.calls()[0].caption, u("确认"));
    // Nothing to delete: no question.
    step.menuDeleteClick();
    EXPECT_EQ(answerer.calls().size(), 2);

    // Prior with every row deleted removes the definition's joins.
    step.btnPriorClick();
    // 1 is the number of the views step. The emptied grid is written back on the way, so the join
    // that Next had put in is gone from the query.
    EXPECT_EQ(step.NextStep, 1);
    EXPECT_EQ(q.Relations.count(), 0);
}

// TEST_P bodies run only for a suite that has been instantiated with parameters, so without this
// line none of the tests above would run.
TAVOR_ENGINE_TEST_SUITE(WizardDriverTest);

} // namespace
