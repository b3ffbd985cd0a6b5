/*
 * Runs the wizard's field picker, expression editor and name dialog against a field catalogue in a
 * database, then renders further dialogs for pictures. The fixture fills one query definition with
 * three views and two output fields. Dialogs receive that definition as an argument but reach the
 * database through the global dmPrintStyle, which the fixture sets before a test body runs. Some
 * tests start a dialog and read its widgets directly; others install a ModalRunnerGuard whose
 * callback plays the user during the modal call. Message boxes go to a scripted answerer that also
 * records them.
 */
#include "platform/ui/dialoganswerer.h"
#include "reportdbfixture.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/repquery.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/frmcasefunc.h"
#include "userreport/wizard/forms/frmcasefuncitem.h"
#include "userreport/wizard/forms/frmfuncargument.h"
#include "userreport/wizard/forms/frminputrepname.h"
#include "userreport/wizard/forms/frminsertfield.h"
#include "userreport/wizard/forms/frminsertlike.h"
#include "userreport/wizard/forms/frminsertsqlfunc.h"
#include "userreport/wizard/forms/frmsetexpr.h"
#include "userreport/wizard/forms/insertfieldlists.h"
#include "userreport/wizard/forms/wizarddialoghooks.h"
#include "userreport/wizard/viewchooser.h"
#include "tests/userreport/utf8text.h"

#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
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

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Saves a dialog's picture when TAVOR_SCREENSHOT_DIR names a folder.
void shoot(QWidget &window, const char *file)
{
    window.show();
    const QImage shot = window.grab().toImage();
    // Checked with or without a folder, so a plain run still proves that the dialog can be
    // rendered.
    EXPECT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(QString::fromUtf8(file)));
    window.hide();
}

// The demo book's views in a definition, with the data module the pickers read
// through, and every message box answered by a script.
class WizardDialogsDbTest : public PrintStyleDbTest
{
protected:
    void SetUp() override
    {
        PrintStyleDbTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be asked for
        // here before dm is used.
        if (HasFatalFailure())
            return;
        // A borrowed pointer: the fixture base keeps the data module, and TearDown has to clear
        // this global.
        dmPrintStyle = dm.get();
        guard = std::make_unique<platform::DialogAnswererGuard>(&answerer);
        q.Name = UnnamedReport;
        ViewChooser views;
        // The chooser loads the still empty query, collects three views and writes them back with
        // apply. The order of the add calls is the order the picker lists them in, so row 2 is 商品
        // in the tests below.
        views.load(q);
        views.add(u("PosComputerBillDetail"), u("销售明细"));
        views.add(u("PosComputerBill"), u("销售单"));
        views.add(u("Commodity"), u("商品"));
        // No stored joins are offered for any pair of views.
        views.apply(q, [](const QString &, const QString &) { return std::vector<StoredJoin>(); });
        // The name in the view and the output name differ or match on purpose of the tests: 商品
        // goes out as 商品名称, and the result picker lists the output name.
        for (const auto &[cname, output] :
            { std::pair { "商品", "商品名称" }, std::pair { "金额", "金额_合计" } }) {
            auto f = std::make_unique<TRepField>();
            f->View_Alias = u("销售明细");
            f->CName = u(cname);
            f->OutputName = u(output);
            q.Fields.add(std::move(f));
        }
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so the global is cleared before the base class cleans up.
        // It also runs after a failed SetUp, when guard is still empty and reset does nothing.
        guard.reset();
        dmPrintStyle = nullptr;
        PrintStyleDbTest::TearDown();
    }

    TRepQuery q;
    platform::ScriptedAnswerer answerer;
    // Declared after answerer, so it is destroyed first and never outlives the object it points
    // to.
    std::unique_ptr<platform::DialogAnswererGuard> guard;
};

TEST_P(WizardDialogsDbTest, FieldEntriesOfEachMode)
{
    struct Case
    {
        int mode;
        const char *view;
        QStringList fields;
    };
    // View entries come from the catalogue, result entries from the OutputName of the query's
    // fields. An unknown alias gives an empty list, and so does mode 3, even with an alias that
    // yields six names in ViewFieldsMode.
    const Case cases[] = {
        { ViewFieldsMode, "销售明细", { u("单号"), u("商品"), u("数量"), u("单价"), u("金额"), u("行号") } },
        { ViewFieldsMode, "商品", { u("商品"), u("编码"), u("名称") } },
        { ViewFieldsMode, "no such alias", {} },
        { ResultFieldsMode, "查询结果", { u("商品名称"), u("金额_合计") } },
        { 3, "销售明细", {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickerFieldEntries(&db(), q, c.mode, u(c.view)), c.fields) << c.mode << " " << c.view;
    // Without a database the list is empty, even for an alias the query knows.
    EXPECT_TRUE(pickerFieldEntries(nullptr, q, ViewFieldsMode, u("商品")).isEmpty());
}

TEST_P(WizardDialogsDbTest, FieldPickerListsViewsAndFollowsTheHighlightedView)
{
    TfrmInsertField picker;
    picker.start(q, ViewFieldsMode);
    EXPECT_EQ(texts(picker.lstViews), (QStringList { u("销售明细"), u("销售单"), u("商品") }));
    // Starting highlights the first view and its first field, so a piece can be inserted without
    // any selection by the user.
    EXPECT_EQ(picker.chosenView(), u("销售明细"));
    EXPECT_EQ(texts(picker.lstFields).size(), 6);
    EXPECT_EQ(picker.chosenPiece(), u(" [销售明细.单号] "));

    // Moving the highlight refills the field list at once. Row 2 of the views is 商品, and row 2 of
    // its fields is 名称, which gives [商品.名称] with a blank on either side.
    picker.lstViews->setCurrentRow(2);
    EXPECT_EQ(texts(picker.lstFields), (QStringList { u("商品"), u("编码"), u("名称") }));
    picker.lstFields->setCurrentRow(2);
    EXPECT_EQ(picker.chosenPiece(), u(" [商品.名称] "));
    shoot(picker, "wizard-insertfield-views.png");

    // The same picker is started again: the three views must give way to the single result entry,
    // not stay above it.
    picker.start(q, ResultFieldsMode);
    EXPECT_EQ(texts(picker.lstViews), QStringList { u("查询结果") });
    EXPECT_EQ(texts(picker.lstFields), (QStringList { u("商品名称"), u("金额_合计") }));
    EXPECT_EQ(picker.chosenPiece(), u(" [查询结果.商品名称] "));
    shoot(picker, "wizard-insertfield-result.png");
}

TEST_P(WizardDialogsDbTest, FieldPickerWithAnUncataloguedViewOffersNoField)
{
    // Removes the catalogue rows of one view, while the query still holds that view, so it stays
    // in the view list.
    exec(QStringLiteral("delete from MAKEREPORTSELECTFIELD where View_Id = 'Commodity'"));
    TfrmInsertField picker;
    picker.start(q, ViewFieldsMode);
    picker.lstViews->setCurrentRow(2);
    EXPECT_EQ(picker.lstFields->count(), 0);
    // With no field to highlight the piece is wholly empty, not a pair of brackets around the
    // alias alone.
    EXPECT_EQ(picker.chosenPiece(), QString());
}

TEST_P(WizardDialogsDbTest, FieldPickerShowsACatalogueFailureAndKeepsTheViews)
{
    // A missing table makes the catalogue query fail, unlike the deleted rows above, which only
    // make it return nothing.
    exec(QStringLiteral("drop table MAKEREPORTSELECTFIELD"));
    // The answer is queued beforehand because the message box comes up inside Execute.
    answerer.answerButton(platform::IDOK);
    TfrmInsertField picker;
    ModalRunnerGuard driver([](QWidget &) { return int(QDialog::Accepted); });
    EXPECT_EQ(picker.Execute(q, ViewFieldsMode), int(QDialog::Accepted));
    ASSERT_EQ(answerer.calls().size(), 1);
    // Engines may report a table name in a different case, so the match ignores case.
    EXPECT_TRUE(answerer.calls()[0].text.contains(u("MAKEREPORTSELECTFIELD"), Qt::CaseInsensitive))
        << answerer.calls()[0].text.toStdString();
    // The views come from the query in memory, so the failed read costs only the fields.
    EXPECT_EQ(picker.lstViews->count(), 3);
    EXPECT_EQ(picker.lstFields->count(), 0);
    EXPECT_EQ(picker.chosenPiece(), QString());
}

TEST_P(WizardDialogsDbTest, WithoutADisplayThePickerIsNeverShown)
{
    // No modal runner is installed here, so the expectation of ENoDisplay holds only on a machine
    // without a display.
    ASSERT_FALSE(hasDisplay());
    TfrmInsertField picker;
    EXPECT_THROW(picker.Execute(q, ViewFieldsMode), ENoDisplay);
    EXPECT_FALSE(picker.isVisible());
}

TEST_P(WizardDialogsDbTest, EditorInsertsAFieldOfTheChosenView)
{
    TfrmSetExpr editor;
    editor.start(q, ViewFieldsMode, u("[销售明细.商品]="), u("联接条件"));
    // The callback gets whatever dialog is being run, and its return value becomes that dialog's
    // result. The cast proves that the button opened the field picker.
    ModalRunnerGuard driver([](QWidget &d) {
        auto *picker = qobject_cast<TfrmInsertField *>(&d);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(QDialog::Rejected);
        picker->lstViews->setCurrentRow(2);
        picker->lstFields->setCurrentRow(0);
        return int(QDialog::Accepted);
    });
    editor.sbInsertField->click();
    // The piece lands behind the starting text, and its own leading blank separates it from the
    // equals sign.
    EXPECT_EQ(editor.memExpr->toPlainText(), u("[销售明细.商品]= [商品.商品] "));
    // The same driver serves the hook, which hands back the piece with its blanks.
    EXPECT_EQ(pickViewField(q), u(" [商品.商品] "));
}

TEST_P(WizardDialogsDbTest, NameDialogClosesOnlyForAFreeName)
{
    TRepQuery stored;
    stored.Name = UnnamedReport;
    // Puts a report called 销售汇总 into the database, so that the duplicate case below has something
    // to collide with.
    dm->reports().save(stored, 0, u("销售汇总"), u("DBA"), QDate(2004, 1, 1));

    struct Case
    {
        QString typed;
        const char *message; // null: no message
        bool closes;
    };
    // Blank names and the unnamed report's name, with or without outer blanks, are refused
    // silently. The long name has 41 Chinese characters; at two bytes each that is 82, just over
    // the limit of 80.
    const Case cases[] = {
        { QString(), nullptr, false },
        { u("   "), nullptr, false },
        { u("未命名"), nullptr, false },
        { u(" 未命名 "), nullptr, false },
        { u("销售汇总"), "报表名称已存在!", false },
        { QString(41, QChar(0x6C47)), "报表名称太长，最多80个字节(40个汉字)!", false },
        { u("月销售"), nullptr, true },
    };
    for (const Case &c : cases) {
        TfrmInputRepName dialog;
        dialog.edtPrintStyleName->setText(c.typed);
        // Starts from Rejected, so Accepted can only come from the OK handler called below.
        dialog.setResult(QDialog::Rejected);
        // Drops the calls of the previous case, so the count below belongs to this one.
        answerer.clear();
        if (c.message)
            answerer.answerButton(platform::IDOK);
        dialog.btnOKClick();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.closes) << c.typed.toStdString();
        if (c.message) {
            ASSERT_EQ(answerer.calls().size(), 1) << c.typed.toStdString();
            EXPECT_EQ(answerer.calls()[0].text, u(c.message));
            EXPECT_EQ(answerer.calls()[0].caption, u("系统信息"));
            EXPECT_EQ(answerer.calls()[0].flags, platform::MB_OK | platform::MB_ICONWARNING);
        } else {
            EXPECT_TRUE(answerer.calls().isEmpty()) << c.typed.toStdString();
        }
    }

    QString name;
    ModalRunnerGuard driver([](QWidget &d) {
        auto &dialog = dynamic_cast<TfrmInputRepName &>(d);
        dialog.edtPrintStyleName->setText(u(" 月销售"));
        dialog.btnOKClick();
        return dialog.result();
    });
    ASSERT_TRUE(askNewReportName(name));
    // The leading blank survives: the check ignores outer blanks, but the name is returned as
    // typed.
    EXPECT_EQ(name, u(" 月销售"));
}

// Every dialog as a person sees it, filled with the demo book's views.
TEST_P(WizardDialogsDbTest, ScreenshotsOfTheDialogs)
{
    TfrmSetExpr editor;
    editor.start(
        q, ViewFieldsMode, u("[销售明细.商品] = [商品.商品] 并且 [商品.编码] 类似 'A%'"), u("联接条件"));
    shoot(editor, "wizard-setexpr.png");

    TfrmInsertLike like;
    like.edtLike->setText(u("10!%"));
    like.CheckBox1->setChecked(true);
    shoot(like, "wizard-insertlike.png");

    TfrmInputRepName name;
    name.edtPrintStyleName->setText(u("月销售汇总"));
    shoot(name, "wizard-inputrepname.png");

    TfrmInsertSQLFunc catalogue;
    // first() needs a match, so ROUND has to be in the list for the selected class.
    catalogue.lstFuncs->setCurrentItem(catalogue.lstFuncs->findItems(u("ROUND"), Qt::MatchExactly).first());
    shoot(catalogue, "wizard-insertsqlfunc.png");
    catalogue.tvClass->setCurrentItem(catalogue.tvClass->topLevelItem(0)->child(3));
    shoot(catalogue, "wizard-insertsqlfunc-other.png");

    TfrmFuncArgument arguments;
    // Runs at once to pick a function whose syntax line fills the argument dialog. The tree still
    // stands on its last class, so the name has to be found there.
    const auto round = [&] {
        catalogue.lstFuncs->setCurrentItem(
            catalogue.lstFuncs->findItems(u("dbo.NumberQuery2"), Qt::MatchExactly).first());
        return catalogue.chosenFunction();
    }();
    arguments.lblSyntax->setText(round->Syntax);
    arguments.lblDescription->setText(round->Description);
    arguments.Query = &q;
    // Start comes after the syntax label is set, because the number of open argument rows is read
    // from that line.
    arguments.start(ViewFieldsMode);
    arguments.edtArgument[0]->setText(u("参数(\"起始日期\")"));
    arguments.edtArgument[1]->setText(u("[销售单.时间]"));
    arguments.edtArgument[2]->setText(u("[销售明细.金额]"));
    arguments.edtArgument[3]->setText(u("0"));
    shoot(arguments, "wizard-funcargument.png");

    TfrmCaseFunc builder;
    builder.start(q, ViewFieldsMode);
    builder.edtWhen->setText(u("[销售单.收银员]"));
    // Pairs are held as plain rows in the form value >> result, the same form the builder writes
    // itself.
    builder.ListBox1->addItems({ u("1 >> '张三'"), u("2 >> '李四'") });
    builder.ListBox1->setCurrentRow(0);
    builder.edtOther->setText(u("'其他'"));
    shoot(builder, "wizard-casefunc.png");

    TfrmCaseFuncItem item;
    item.edtCase->setText(u("1"));
    item.edtThen->setText(u("'张三'"));
    shoot(item, "wizard-casefuncitem.png");
}

TAVOR_ENGINE_TEST_SUITE(WizardDialogsDbTest);

} // namespace
