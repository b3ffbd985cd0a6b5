/*
 * Drives the wizard's step windows against a database, from choosing data views to the rows of the
 * result. The fixture's TRepQuery is the shared state: a step loads it, is worked through its
 * widgets or data sets, and writes back when the user leaves it. NextStep tells where the wizard
 * goes, and 0 means that the step stayed open. Message boxes go to a scripted answerer, so a test
 * sets the answer before the call that raises a box and reads the recorded text afterwards.
 */
#include "components/widgets/comboboxl.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/dialoganswerer.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "userreport/definitions/reportstore.h"
#include "userreport/sql/reportsql.h"
#include "userreport/wizard/forms/exprinsertpanel.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/frmaddparam.h"
#include "userreport/wizard/forms/frmadduserfield.h"
#include "userreport/wizard/forms/frminsertparam.h"
#include "userreport/wizard/forms/frminputparam.h"
#include "userreport/wizard/forms/frmqueryresult.h"
#include "userreport/wizard/forms/frmselfields.h"
#include "userreport/wizard/forms/frmselviews.h"
#include "userreport/wizard/forms/frmsetfilter.h"
#include "userreport/wizard/forms/frmsetorder.h"
#include "userreport/wizard/forms/frmsetrelations.h"
#include "userreport/wizard/forms/frmsetwhere.h"
#include "userreport/wizard/forms/frmshowsql.h"
#include "userreport/wizard/outputfieldrows.h"
#include "userreport/wizard/parameterlist.h"
#include "userreport/wizard/queryresultrun.h"
#include "userreport/wizard/relationrows.h"
#include "userreport/wizard/sortkeylist.h"
#include "userreport/wizard/viewchooser.h"
#include "userreport/wizard/viewcolumns.h"
#include "tests/userreport/utf8text.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

// Works the parameter dialog the next exec() shows, as the user would.
void whenAddParamShown(std::function<void(TfrmAddParam &)> work)
{
    // A modal exec() blocks its caller, so the work is queued beforehand and runs inside the
    // dialog's event loop. It is captured by value because this function has returned by then;
    // what the caller captured by reference must live until exec() ends.
    QTimer::singleShot(0, [work] {
        auto *dialog = qobject_cast<TfrmAddParam *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
        // A dialog still open after the work is rejected, since exec() would otherwise wait for
        // input that never comes.
        if (dialog->isVisible())
            dialog->reject();
    });
}

void pressEnter(QWidget *w)
{
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack and
    // the effect can be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The demo book with a few sale bills, walked through every step of the wizard.
class WizardWalkTest : public SalesReportSqlTest
{
protected:
    void SetUp() override
    {
        SalesReportSqlTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure())
            return;
        guard = std::make_unique<platform::DialogAnswererGuard>(&answerer);
    }

    // Steps 1 to 4 up to the filter: sales lines with their bill and commodity.
    void chooseViews()
    {
        // The order matters to the tests: views 0, 1 and 2 are the sales lines, the bills and the
        // commodities, and columns and tree nodes are looked up by these indexes. With the lines
        // first, both stored joins start from them.
        q.Name = UnnamedReport;
        ViewChooser views;
        views.load(q);
        views.add(u("PosComputerBillDetail"), u("销售明细"));
        views.add(u("PosComputerBill"), u("销售单"));
        views.add(u("Commodity"), u("商品"));
        ASSERT_EQ(views.apply(q, databaseStoredJoins(db())), 2);
    }

    TRepQuery q;
    // The answerer is declared before the guard because members are destroyed in reverse order,
    // and the guard was given its address.
    platform::ScriptedAnswerer answerer;
    std::unique_ptr<platform::DialogAnswererGuard> guard;
};

TEST_P(WizardWalkTest, FromDataViewsToRowsInTheResultWindow)
{
    chooseViews();
    ASSERT_EQ(q.Relations.count(), 2);
    EXPECT_EQ(q.Relations[0]->key(), u("销售明细--销售单"));
    EXPECT_EQ(q.Relations[0]->JoinOn, u("[销售明细.单号]=[销售单.单号]"));
    EXPECT_EQ(q.Relations[1]->key(), u("销售明细--商品"));

    // Step 2: the stored joins pass as they are.
    RelationRows joins;
    joins.load(q);
    QString message;
    int faulty = -1;
    ASSERT_TRUE(joins.CheckRelationRows(q, message, faulty)) << message.toStdString();
    joins.SyncQueryRelations(q);
    ASSERT_TRUE(sql->ValidateJoins(&q, message)) << message.toStdString();

    // Step 3: commodity name, total amount and a user field counting lines.
    OutputFieldRows fields;
    fields.load(q);
    const auto commodity = catalogueColumns(db(), *q.Views[2]);
    const auto lines = catalogueColumns(db(), *q.Views[0]);
    ASSERT_EQ(commodity.size(), 3u);
    EXPECT_EQ(lines[4].CName, u("金额"));
    // The fields enter as name, total and count, and columns 0, 1 and 2 of the result are read in
    // that order.
    fields.addColumn(commodity[2]);
    const int amount = fields.addColumn(lines[4]);
    fields.setAggregate(amount, u("合计"));
    // Beside a total, a plain user field is not allowed, as the false result shows; 计数 on it makes
    // the list valid.
    const int count = fields.addUserField(u("[销售明细.金额]"), u("笔数"), u("整数"));
    ASSERT_FALSE(fields.UserFieldsAggregated());
    fields.setAggregate(count, u("计数"));
    EXPECT_TRUE(fields.FindDuplicateNames().isEmpty());
    fields.StoreOutputFields(q);
    EXPECT_EQ(q.Fields[1]->OutputName, u("金额_合计"));

    // Step 4: a date parameter in the row filter.
    ParameterList params(q);
    params.AddParameter(u("起始日期"), u("日期"), u("从此日起"));
    q.WhereText = u(" [销售单.时间] >= 参数(\"起始日期\")");
    ASSERT_TRUE(sql->ValidateWhere(&q, message)) << message.toStdString();

    // Steps 5 and 6: largest total first, totals above 100.
    SortKeyList order;
    order.load(q);
    // Index 1 of the available fields is the total, so the output fields have to be stored in q
    // before load(). The filter then names that column by its output name, 金额_合计.
    order.add(1);
    order.setOrder(0, Descending);
    order.WriteBackOrderKeys(q);
    q.FilterText = u("[查询结果.金额_合计] > 100");
    ASSERT_TRUE(sql->ValidateHaving(&q, message)) << message.toStdString();

    ReportStore store(db());
    const int id = store.save(q, 0, u("商品销售"), u("DBA"), QDate(2026, 12, 14));
    // The definition is loaded into a fresh query, so the window runs what went through the store
    // and not the object edited by the steps.
    TRepQuery loaded;
    ASSERT_EQ(store.load(id, loaded), ReportStore::Load::Loaded);

    // Step 7: the result window asks for the date, then shows the rows.
    TfrmQueryResult window(*sql, loaded);
    int asked = 0;
    // Takes the place of the parameter dialog: it fills the input table from the query and posts a
    // value as a user would. Returning true lets the statement run; false would run nothing.
    window.askParameters = [&](ParameterInputs &inputs, const TRepQuery &query) {
        ++asked;
        inputs.load(query);
        inputs.cdsParameters().Edit();
        inputs.cdsParameters().FieldByName(u("InputValue"))->setAsString(u("01/01/2004"));
        inputs.cdsParameters().Post();
        return true;
    };
    window.start(true);
    window.show();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.windowTitle(), u("商品销售-查询结果"));
    platform::DataSet &rows = window.run().rows();
    QStringList got;
    // Each row becomes name=total/count. Two lines of the first commodity sum to 1100 and one line
    // of the second gives 300; both are above the filter's 100, and the descending sort puts 1100
    // first.
    for (rows.First(); !rows.Eof(); rows.Next())
        got << rows.Fields(0)->AsString() + u("=") + QString::number(rows.Fields(1)->AsFloat()) + u("/")
                + rows.Fields(2)->AsString();
    EXPECT_EQ(got, QStringList({ u("天然矿泉水550ml=1100/2"), u("冰红茶饮料500ml=300/1") }));
    EXPECT_TRUE(window.btnSave->isEnabled());
    EXPECT_TRUE(window.btnPrior->isEnabled());
    EXPECT_EQ(window.run().priorStep(), 6);
    EXPECT_TRUE(answerer.calls().isEmpty());
    EXPECT_TRUE(window.run().statementText().contains(u("'01/01/2004'")));

    const QImage shot = window.grab().toImage();
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty())
        shot.save(QDir(out).filePath(u("userreport-queryresult.png")));
    window.btnPriorClick();
    EXPECT_EQ(window.resultCode(), 6);
}

TEST_P(WizardWalkTest, FailedRunShowsTheDatabaseMessageAndDisablesTheCommands)
{
    chooseViews();
    OutputFieldRows fields;
    // The expression goes into the query unchecked, so the unknown column is noticed only by the
    // database when the statement runs.
    fields.addUserField(u("nosuchcolumn + 1"), u("x"), u("整数"));
    fields.StoreOutputFields(q);
    TfrmQueryResult window(*sql, q);
    answerer.answerButton(platform::IDOK);
    window.start(false);
    window.btnRefreshClick();
    ASSERT_EQ(answerer.calls().size(), 1);
    const QString text = answerer.calls()[0].text;
    EXPECT_TRUE(text.startsWith(u("参数输入或查询方案设置错误!\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("nosuchcolumn"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(window.btnTsReportPreview->isEnabled());
    EXPECT_FALSE(window.btnSave->isEnabled());
    EXPECT_FALSE(window.btnPrior->isEnabled());
}

// A line amount the book holds as "1,234.5" (SQLite keeps the text) or as NaN (PostgreSQL):
// the box names the column and the value instead of blaming the parameters or the scheme.
TEST_P(WizardWalkTest, AValueThatIsNoNumberIsNamedWithItsColumn)
{
    chooseViews();
    OutputFieldRows fields;
    fields.load(q);
    fields.addColumn(catalogueColumns(db(), *q.Views[0])[4]);
    fields.StoreOutputFields(q);
    // The engines need different bad values. SQLite keeps text that is no number in a numeric
    // column, while PostgreSQL refuses '1,234.5' at the update but takes NaN, which the message
    // shows as nan. The where clause names one line of one bill, so a single bad value is enough
    // to stop the run.
    exec(isSQLite() ? u("update PosComputerBillDetail set amount = '1,234.5' where bilLevelCode = 'B1' and Commodityid = 2")
                    : u("update PosComputerBillDetail set amount = 'NaN' where bilLevelCode = 'B1' and Commodityid = 2"));
    TfrmQueryResult window(*sql, q);
    answerer.answerButton(platform::IDOK);
    window.start(false);
    window.btnRefreshClick();
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, u("报表数据有误: 列“金额”(销售明细.金额)中的值 '%1' 不是数字")
                                            .arg(isSQLite() ? u("1,234.5") : u("nan")));
    EXPECT_FALSE(window.btnTsReportPreview->isEnabled());
    // The rows are closed after the failure, so those read before the bad value are not left on
    // offer.
    EXPECT_FALSE(window.run().rows().Active());
}

TEST_P(WizardWalkTest, CancelledParametersRunNothing)
{
    chooseViews();
    // The temporary list writes straight into q, so the parameter remains when the list is gone.
    ParameterList(q).AddParameter(u("p"), u("整数"), QString());
    TfrmQueryResult window(*sql, q);
    // Refusing at the start and again at the refresh leaves the rows closed and saving disabled.
    // Cancelling is a choice and not an error, so no box may appear.
    window.askParameters = [](ParameterInputs &, const TRepQuery &) { return false; };
    window.start(true);
    window.btnRefreshClick();
    EXPECT_FALSE(window.run().rows().Active());
    EXPECT_FALSE(window.btnSave->isEnabled());
    EXPECT_TRUE(answerer.calls().isEmpty());
}

TEST_P(WizardWalkTest, ParameterDialogAndStatementText)
{
    chooseViews();
    ParameterList(q).AddParameter(u("起始日期"), u("日期"), QString());
    // The value stored with the parameter is offered as the first input, so the record holds it
    // before anything is typed.
    q.Parameters[0]->Value = u("01/01/2004");
    ParameterInputs inputs;
    TfrmInputParam dialog(inputs);
    dialog.Execute(q, false);
    dialog.show();
    ASSERT_EQ(inputs.cdsParameters().RecordCount(), 1);
    EXPECT_EQ(inputs.cdsParameters().FieldByName(u("InputValue"))->AsString(), u("01/01/2004"));
    TfrmShowSql shown(u("Select 1"));
    EXPECT_TRUE(shown.Memo1->isReadOnly());
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        dialog.grab().toImage().save(QDir(out).filePath(u("userreport-inputparam.png")));
        shown.grab().toImage().save(QDir(out).filePath(u("userreport-showsql.png")));
    }
}

TEST_P(WizardWalkTest, DataViewStepWindow)
{
    q.Name = u("报表");
    TfrmSelViews step(db(), 0);
    QStringList types;
    for (int i = 0; i < step.cmbViewType->count(); ++i)
        types << step.cmbViewType->itemText(i);
    EXPECT_EQ(types, QStringList({ u("全部"), u("销售管理"), u("仓库管理"), u("基础资料") }));
    step.start(q);
    step.show();
    EXPECT_EQ(step.lstViews->item(0)->text(), u("虚拟记录"));
    answerer.answerButton(platform::IDOK);
    step.btnNextClick();
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, u("请至少选择一个视图"));
    step.cmbViewType->setCurrentIndex(1);
    ASSERT_EQ(step.lstViews->count(), 3);
    // Row 2 is the sales lines and row 1 the bills. Adding does not take a view off the list, so
    // row 1 can be added twice. The two copies end as 销售单_1 and 销售单_2, while the view chosen once
    // keeps its plain name.
    for (int row : { 2, 1, 1 }) {
        step.lstViews->setCurrentRow(row);
        step.btnAddClick();
    }
    QStringList chosen;
    for (int i = 0; i < step.lstSelected->count(); ++i)
        chosen << step.lstSelected->item(i)->text();
    EXPECT_EQ(chosen, QStringList({ u("销售明细"), u("销售单_1"), u("销售单_2") }));
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty())
        step.grab().toImage().save(QDir(out).filePath(u("userreport-selviews.png")));
    step.btnNextClick();
    EXPECT_EQ(step.NextStep, 2);
    ASSERT_EQ(q.Relations.count(), 2);
    EXPECT_EQ(q.Relations[0]->key(), u("销售明细--销售单_1"));
    // Each copy of the bill view gets its own join, and the condition names this copy's alias
    // instead of the plain view name.
    EXPECT_EQ(q.Relations[0]->JoinOn, u("[销售明细.单号]=[销售单_1.单号]"));
}

TEST_P(WizardWalkTest, JoinStepWindow)
{
    chooseViews();
    q.Name = u("报表");
    TfrmSetRelations step(*sql);
    step.start(q);
    step.show();
    EXPECT_EQ(step.cdsRelations.RecordCount(), 2);
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty())
        step.grab().toImage().save(QDir(out).filePath(u("userreport-setrelations.png")));
    // A faulty join type is refused and nothing is written back.
    step.cdsRelations.Last();
    step.cdsRelations.Edit();
    step.cdsRelations.FieldByName(u("JoinType"))->setAsString(u("全联"));
    step.cdsRelations.Post();
    answerer.answerButton(platform::IDOK);
    step.btnNextClick();
    EXPECT_EQ(step.NextStep, 0);
    EXPECT_EQ(answerer.calls().last().text, u("联接类型只能取\"内联\"、\"左联\"、\"右联\" "));
    // The cursor is on the faulty row, so the next edit corrects it without a search.
    EXPECT_EQ(step.cdsRelations.RecNo(), 2);
    // The edit stays in the step's data set until Next is accepted, so q still has the old type.
    EXPECT_EQ(q.Relations[1]->JoinType, u("左联"));
    step.cdsRelations.Edit();
    step.cdsRelations.FieldByName(u("JoinType"))->setAsString(u("左联"));
    step.cdsRelations.Post();
    step.btnNextClick();
    EXPECT_EQ(step.NextStep, 3);
    EXPECT_EQ(q.Relations.count(), 2);
}

TEST_P(WizardWalkTest, OutputFieldStepWindow)
{
    chooseViews();
    q.Name = u("报表");
    TfrmSelFields step(db());
    step.start(q);
    step.show();
    ASSERT_EQ(step.tvFields->topLevelItemCount(), 3);
    QTreeWidgetItem *lines = step.tvFields->topLevelItem(0);
    ASSERT_EQ(lines->childCount(), 6);
    // Child 4 is 金额. Adding moves a column out of the tree, so the node falls from 6 children to
    // 5. The commodity node then brings its 3 columns, which makes 4 rows.
    step.tvFields->setCurrentItem(lines->child(4));
    step.btnAddClick();
    step.tvFields->setCurrentItem(step.tvFields->topLevelItem(2));
    step.btnAddAllClick();
    EXPECT_EQ(lines->childCount(), 5);
    ASSERT_EQ(step.rows().count(), 4);
    // A total on a text column is refused with its message; the row keeps its name.
    step.cdsFields.setRecNo(3);
    step.cdsFields.Edit();
    EXPECT_THROW(step.cdsFields.FieldByName(u("Aggerate"))->setAsString(u("合计")), platform::Exception);
    step.cdsFields.Cancel();
    step.cdsFields.First();
    step.cdsFields.Edit();
    step.cdsFields.FieldByName(u("Aggerate"))->setAsString(u("合计"));
    step.cdsFields.Post();
    EXPECT_EQ(step.cdsFields.FieldByName(u("OutputName"))->AsString(), u("金额_合计"));
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty())
        step.grab().toImage().save(QDir(out).filePath(u("userreport-selfields.png")));
    TfrmAddUserField userField;
    userField.show();
    EXPECT_EQ(userField.cmbDataType->currentText(), u("实数"));
    if (!out.isEmpty())
        userField.grab().toImage().save(QDir(out).filePath(u("userreport-adduserfield.png")));
    step.btnNextClick();
    EXPECT_EQ(step.NextStep, 4);
    ASSERT_EQ(q.Fields.count(), 4);
    EXPECT_EQ(q.Fields[0]->AggeRate, u("合计"));
    // The fields are stored in the order they were added, so the last commodity column, 名称, is at
    // index 3.
    EXPECT_EQ(q.Fields[3]->CName, u("名称"));
}

TEST_P(WizardWalkTest, SortStepWindow)
{
    q.Name = u("报表");
    for (const char *n : { "A", "B", "C" }) {
        auto f = std::make_unique<TRepField>();
        f->View_Alias = u("V");
        f->CName = f->OutputName = u(n);
        q.Fields.add(std::move(f));
    }
    TfrmSetOrder step;
    step.start(q);
    step.show();
    for (int i = 0; i < 3; ++i) {
        // Row 0 each time, because an added field leaves the list and the next one moves up. The
        // keys become A, B, C with the cursor on record 3.
        step.tvFields->setCurrentRow(0);
        step.btnAddClick();
    }
    EXPECT_EQ(step.cdsFields.RecNo(), 3);
    // The cursor travels with the moved row, so the second click moves C again and the edit below
    // changes C. The order is now C, A, B.
    step.sbMoveUpClick();
    step.sbMoveUpClick();
    step.cdsFields.Edit();
    EXPECT_THROW(step.cdsFields.FieldByName(u("Order"))->setAsString(u("x")), platform::Exception);
    // The rejected x leaves the record in edit mode, so the valid value goes in without another
    // Edit().
    step.cdsFields.FieldByName(u("Order"))->setAsString(Descending);
    step.cdsFields.Post();
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty())
        step.grab().toImage().save(QDir(out).filePath(u("userreport-setorder.png")));
    step.btnNextClick();
    // No field has an aggregate here, and the wizard goes from sorting past the totals filter to
    // the result, step 7.
    EXPECT_EQ(step.NextStep, 7);
    ASSERT_EQ(q.OrderFields.count(), 3);
    EXPECT_EQ(q.OrderFields[0]->CName, u("C"));
    EXPECT_EQ(q.OrderFields[0]->Order, Descending);
    EXPECT_EQ(q.OrderFields[1]->CName, u("A"));
}

TEST_P(WizardWalkTest, ConditionStepWindow)
{
    chooseViews();
    q.Name = u("报表");
    TfrmSetWhere step(*sql);
    step.start(q);
    step.show();
    EXPECT_TRUE(step.AddParameter(u("ab"), u("日期"), u("起始")));
    answerer.answerButton(platform::IDOK);
    EXPECT_FALSE(step.AddParameter(u("AB"), u("字符"), QString()));
    EXPECT_EQ(answerer.calls().last().text, u("参数已存在!"));
    // A name 参数("...") or the stored parameter line cannot carry is refused.
    for (const QString &bad : { u("a\"b"), u("a)"), u("a\nb"), u("a\r"), QStringLiteral("a\x01"), QStringLiteral("a\x02") }) {
        answerer.answerButton(platform::IDOK);
        EXPECT_FALSE(step.AddParameter(bad, u("字符"), QString())) << bad.toStdString();
        EXPECT_EQ(answerer.calls().last().text, ParameterNameRefusedText);
    }
    EXPECT_EQ(q.Parameters.count(), 1);
    EXPECT_EQ(step.lblParameter->text(), u("ab  (日期)"));
    step.memExpr->setPlainText(u("[销售单.时间] >="));
    // setPlainText leaves the cursor at the start and the pieces go in at the cursor, hence the
    // move to the end. Of the two blanks before 类似, one ends the parameter piece and one begins
    // the pattern piece.
    step.memExpr->moveCursor(QTextCursor::End);
    step.lstParametersDblClick();
    step.sbLikeClick(u("O'x%"));
    EXPECT_EQ(step.memExpr->toPlainText(), u("[销售单.时间] >= 参数(\"ab\")  类似 'O''x%' "));
    // The pieces above, a comparison followed at once by 类似, form no condition, so a complete one
    // replaces them before Next.
    step.memExpr->setPlainText(u("[销售单.时间] >= 参数(\"ab\") 或者 [商品.名称] 类似 '%水%'"));
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty())
        step.grab().toImage().save(QDir(out).filePath(u("userreport-setwhere.png")));
    step.btnNextClick();
    EXPECT_EQ(step.NextStep, 5);
    EXPECT_EQ(q.Parameters.count(), 1);
}

TEST_P(WizardWalkTest, TotalFilterStepWindow)
{
    chooseViews();
    q.Name = u("报表");
    TfrmSelFields fields(db());
    fields.start(q);
    fields.tvFields->setCurrentItem(fields.tvFields->topLevelItem(0)->child(4));
    fields.btnAddClick();
    fields.cdsFields.First();
    fields.cdsFields.Edit();
    fields.cdsFields.FieldByName(u("Aggerate"))->setAsString(u("合计"));
    fields.cdsFields.Post();
    fields.btnNextClick();
    ASSERT_EQ(q.Fields.count(), 1);
    const QString total = q.Fields[0]->OutputName;

    q.FilterText = u("[查询结果.") + total + u("] > 1");
    TfrmSetFilter step(*sql);
    // Returns the total's name at once, in place of the window where a user would pick the field.
    step.pickField = [&](TRepQuery &) { return total; };
    step.start(q);
    step.show();
    EXPECT_EQ(step.windowTitle(), u("报表-统计结果过滤"));
    EXPECT_EQ(step.memFilter->toPlainText(), q.FilterText);

    step.memFilter->setPlainText(u("\n \t"));
    step.memFilter->moveCursor(QTextCursor::End);
    step.sbInsertField->click();
    // The index relies on the order in which the panel creates its buttons.
    step.insertPanel->findChildren<QPushButton *>().at(8)->click(); // ">="
    step.memFilter->textCursor().insertText(u("0\n\n"));
    EXPECT_EQ(step.memFilter->toPlainText(), u("\n \t [查询结果.") + total + u("]  >= 0\n\n"));
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!out.isEmpty())
        step.grab().toImage().save(QDir(out).filePath(u("userreport-setfilter.png")));
    step.btnPriorClick();
    EXPECT_EQ(step.NextStep, 5);
    // Storing trims both ends, line breaks and the tab included, and leaves the double blank
    // inside the expression.
    EXPECT_EQ(q.FilterText, u("[查询结果.") + total + u("]  >= 0"));

    // A rejected filter is already written, and the step stays open.
    step.start(q);
    step.show();
    step.memFilter->setPlainText(u("[查询结果.") + total + u("] >"));
    answerer.answerButton(platform::IDOK);
    step.btnNextClick();
    EXPECT_EQ(step.NextStep, 0);
    EXPECT_TRUE(step.isVisible());
    EXPECT_TRUE(answerer.calls().last().text.startsWith(u("统计结果过滤表达式有错,请检查!")));
    EXPECT_EQ(q.FilterText, u("[查询结果.") + total + u("] >"));

    // Blank text counts as no filter: it is stored as empty, and Next goes on to the result.
    step.memFilter->setPlainText(u("  \n"));
    step.btnNextClick();
    EXPECT_EQ(step.NextStep, 7);
    EXPECT_TRUE(q.FilterText.isEmpty());
}

TEST_P(WizardWalkTest, ParameterDialogsOfTheConditionStep)
{
    chooseViews();
    q.Name = u("报表");
    TfrmSetWhere step(*sql);
    step.start(q);
    step.show();
    // The parameter dialogs are shown for real and worked from a timer.
    ModalRunnerGuard shown([](QWidget &w) { return static_cast<QDialog &>(w).exec(); });
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");

    // Enter walks the fields; 继续新增 adds and keeps the type; OK adds the second.
    whenAddParamShown([&](TfrmAddParam &d) {
        EXPECT_EQ(d.windowTitle(), u("增加参数"));
        EXPECT_EQ(d.cbDataType->currentText(), u("字符"));
        d.edtParameter->setFocus();
        d.edtParameter->setText(u("ab"));
        // Enter moves on to the type box and must not press OK, so the dialog stays open with just
        // the name filled in.
        pressEnter(d.edtParameter);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.cbDataType);
        // Index 3 is 日期. It is set once and serves both parameters, because 继续新增 clears the name
        // and the description but not the type.
        d.cbDataType->setCurrentIndex(3);
        d.memDescription->setPlainText(u("起始"));
        d.btnSaveThenAddClick();
        EXPECT_TRUE(d.edtParameter->text().isEmpty());
        EXPECT_TRUE(d.memDescription->toPlainText().isEmpty());
        EXPECT_EQ(d.dataType(), u("日期"));
        d.edtParameter->setText(u("cd"));
        d.btnOK->click();
    });
    step.sbAddParamClick();
    ASSERT_EQ(q.Parameters.count(), 2);
    EXPECT_EQ(q.Parameters[0]->Name, u("ab"));
    EXPECT_EQ(q.Parameters[0]->Description, u("起始"));
    EXPECT_EQ(q.Parameters[1]->DataType, u("日期"));
    EXPECT_EQ(step.lstParameters->currentRow(), 1);
    EXPECT_EQ(step.lblParameter->text(), u("cd  (日期)"));

    // Editing into another entry's name (Latin case ignored) changes nothing.
    answerer.answerButton(platform::IDOK);
    whenAddParamShown([&](TfrmAddParam &d) {
        EXPECT_EQ(d.windowTitle(), u("修改参数"));
        EXPECT_EQ(d.name(), u("cd"));
        EXPECT_EQ(d.dataType(), u("日期"));
        // AB clashes with ab, the other entry, so OK raises the box answered above. If the dialog
        // is still open afterwards the helper rejects it, and sbEditParamClick can return.
        d.edtParameter->setText(u("AB"));
        d.btnOK->click();
    });
    step.sbEditParamClick();
    EXPECT_EQ(answerer.calls().last().text, u("参数已存在!"));
    EXPECT_EQ(q.Parameters[1]->Name, u("cd"));

    whenAddParamShown([&](TfrmAddParam &d) {
        d.edtParameter->setText(u("ef"));
        d.cbDataType->setCurrentIndex(1);
        // The line break in the description has to reach the label unchanged.
        d.memDescription->setPlainText(u("件数\n上限"));
        if (!out.isEmpty())
            d.grab().toImage().save(QDir(out).filePath(u("userreport-addparam.png")));
        d.btnOK->click();
    });
    step.sbEditParamClick();
    ASSERT_EQ(q.Parameters.count(), 2);
    EXPECT_EQ(q.Parameters[1]->Name, u("ef"));
    EXPECT_EQ(q.Parameters[1]->DataType, u("整数"));
    EXPECT_EQ(step.lstParameters->item(1)->text(), u("ef"));
    EXPECT_EQ(step.lblParameter->text(), u("ef  (整数)"));
    EXPECT_EQ(step.lblDescription->text(), u("件数\n上限"));

    // Cancel adds nothing.
    whenAddParamShown([&](TfrmAddParam &d) {
        d.edtParameter->setText(u("zz"));
        d.btnCancel->click();
    });
    step.sbAddParamClick();
    EXPECT_EQ(q.Parameters.count(), 2);

    // The picker: a parameter added there is in the definition and highlighted.
    TfrmInsertParam picker;
    picker.start(q);
    picker.show();
    EXPECT_EQ(picker.lstParameters->count(), 2);
    EXPECT_EQ(picker.chosenName(), u("ab"));
    EXPECT_EQ(picker.lblParameter->text(), u("ab  (日期)"));
    whenAddParamShown([&](TfrmAddParam &d) {
        // The picker takes one parameter per dialog, so the button for adding further ones is
        // hidden.
        EXPECT_TRUE(d.btnSaveThenAdd->isHidden());
        d.edtParameter->setText(u("gh"));
        d.btnOK->click();
    });
    picker.btnAddClick();
    ASSERT_EQ(q.Parameters.count(), 3);
    EXPECT_EQ(q.Parameters[2]->Name, u("gh"));
    EXPECT_EQ(picker.chosenName(), u("gh"));
    answerer.answerButton(platform::IDOK);
    // The picker refuses a duplicate as the step window does: GH matches gh, and q keeps its 3
    // parameters.
    EXPECT_FALSE(picker.AddParameter(u("GH"), u("字符"), QString()));
    EXPECT_EQ(q.Parameters.count(), 3);
    if (!out.isEmpty())
        picker.grab().toImage().save(QDir(out).filePath(u("userreport-insertparam.png")));
}

// gtest runs TEST_P cases only for an instantiated suite. This line supplies the instantiation,
// and the isSQLite() branches above expect more than one engine.
TAVOR_ENGINE_TEST_SUITE(WizardWalkTest);

} // namespace
