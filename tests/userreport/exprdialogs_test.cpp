/*
 * Drives the expression, function, argument, field, parameter and group dialogs through their own
 * controls and checks the text that comes back. A test queues callbacks by dialog type, then opens
 * the outermost dialog; each callback plays the user, and a button it clicks may open a nested
 * dialog that takes the next callback. The callback's return value becomes the dialog's result, so
 * it usually ends by pressing a closing button. Callbacks must therefore be queued before the
 * click that needs them, in the order the dialogs open. Tests of a single dialog install a
 * ModalRunnerGuard with one callback instead.
 */
#include "tests/userreport/dialogscript.h"
#include "userreport/definitions/repquery.h"
#include "userreport/designer/frmrepfunc.h"
#include "userreport/designer/frmrepfuncargument.h"
#include "userreport/designer/frmsetexpression.h"
#include "userreport/designer/frmsetgroup.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/exprinsertpanel.h"
#include "userreport/wizard/forms/frminsertfield.h"
#include "userreport/wizard/forms/frminsertparam.h"
#include "tests/userreport/utf8text.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace userreport;
using userreporttest::DialogScript;

namespace {

// Clicks the button and hands back the result the click left.
int press(QDialog &dialog, QAbstractButton *button)
{
    // click() runs the connected handlers before it returns, nested dialogs included, so the
    // result read next is already the final one.
    button->click();
    return dialog.result();
}

// Shows the window, checks that no control is cut off or squeezed below its
// size hint, and saves its picture when TAVOR_SCREENSHOT_DIR names a folder.
void shoot(QWidget &window, const char *file)
{
    // Layouts settle when the window is shown and its events are handled; sizes measured earlier
    // would mean nothing.
    window.show();
    QApplication::processEvents();
    const QRect inside = window.rect();
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (!child->isVisibleTo(&window)
            || !(qobject_cast<QAbstractButton *>(child) || qobject_cast<QLineEdit *>(child)
                || qobject_cast<QLabel *>(child)))
            continue;
        // Controls may sit inside group boxes, so their position is mapped to the window before it
        // is compared with the window's own rectangle.
        const QRect r(child->mapTo(&window, QPoint(0, 0)), child->size());
        EXPECT_TRUE(inside.contains(r))
            << file << ": " << child->objectName().toStdString() << " " << child->metaObject()->className();
        // The icon button inside a line edit is the edit's own business.
        if (qobject_cast<QLineEdit *>(child->parentWidget()))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(child)) {
            EXPECT_GE(r.height(), b->minimumSizeHint().height()) << file;
            // The width is held to the caption plus 8 pixels: a caption 40 pixels wide needs a
            // button of at least 48.
            EXPECT_GE(r.width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << file;
        } else if (qobject_cast<QLineEdit *>(child)) {
            EXPECT_GE(r.height(), child->minimumSizeHint().height()) << file;
        }
    }
    // The window is drawn even when no folder is named, so a failing paint shows up in ordinary
    // runs as well.
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(QString::fromUtf8(file)));
}

// A sample report: five output fields and two parameters.
class ExprDialogsTest : public ::testing::Test
{
protected:
    // Runs before each test, so what one test does to the query cannot reach the next.
    void SetUp() override
    {
        query.Name = u("销售明细");
        auto view = std::make_unique<TRepView>();
        view->View_Id = u("1");
        view->View_Name = u("销售单明细");
        view->Alias = u("销售单明细");
        query.Views.add(std::move(view));
        // The order counts, because tests choose fields by row: row 1 is 商品名称 and row 3 is 金额.
        const char *fields[][2] = { { "商品编码", "文本" }, { "商品名称", "文本" }, { "数量", "实数" },
            { "金额", "实数" }, { "销售日期", "日期" } };
        for (const auto &f : fields) {
            auto field = std::make_unique<TRepField>();
            field->View_Alias = u("销售单明细");
            field->CName = u(f[0]);
            field->OutputName = u(f[0]);
            field->DataType = u(f[1]);
            query.Fields.add(std::move(field));
        }
        // Row 1 of the parameter picker is 结束日期 by this order.
        for (const char *name : { "起始日期", "结束日期" }) {
            auto p = std::make_unique<TRepParameter>();
            p->Name = u(name);
            p->DataType = u("日期");
            p->Description = u("销售日期的范围");
            query.Parameters.add(std::move(p));
        }
    }

    // Runs the expression dialog with `work` as the user's part; returns the result.
    int editExpression(QString &expression, std::function<int(TfrmSetExpression &)> work, int mode = 2)
    {
        // Tests queue the nested dialogs before they call this, yet the expression dialog opens
        // ahead of them, so its callback has to go to the front of the queue.
        script.first<TfrmSetExpression>(std::move(work));
        TfrmSetExpression dialog;
        return dialog.Execute(query, mode, expression, u("表达式"));
    }

    TRepQuery query;
    // Declared after the query, so it is destroyed first, together with callbacks that still refer
    // to the fixture.
    DialogScript script;
};

// Puts the caret at the end of the memo.
void caretToEnd(TfrmSetExpression &d)
{
    // QPlainTextEdit leaves the caret at the start after its text is set, so without this an
    // inserted piece would come before the text.
    d.memExpr->moveCursor(QTextCursor::End);
}

// The memo works with bare LF and the caller's string with CR LF, so the text is converted on the
// way in and again on OK.
TEST_F(ExprDialogsTest, OkHandsBackTheWholeMemoWithCrLf)
{
    QString expression = u("[金额]\r\n+ 1");
    const int result = editExpression(expression, [](TfrmSetExpression &d) {
        EXPECT_EQ(d.windowTitle(), u("表达式"));
        EXPECT_EQ(d.GroupBox1->title(), u("表达式"));
        EXPECT_EQ(d.memExpr->toPlainText(), u("[金额]\n+ 1"));
        caretToEnd(d);
        d.memExpr->insertPlainText(u("\n  "));
        return press(d, d.btnOK);
    });
    EXPECT_EQ(result, TfrmSetExpression::mrOk);
    // The two trailing blanks survive: this dialog hands its text back untrimmed, and an argument
    // row that wants it trimmed does so itself.
    EXPECT_EQ(expression, u("[金额]\r\n+ 1\r\n  "));
}

TEST_F(ExprDialogsTest, CancelAndTheCloseBoxLeaveTheExpression)
{
    for (const bool closeBox : { false, true }) {
        QString expression = u("[数量]");
        const int result = editExpression(expression, [closeBox](TfrmSetExpression &d) {
            d.memExpr->setPlainText(u("changed"));
            if (closeBox) {
                // QDialog turns a click on the close box into reject(), so calling it directly
                // takes the same way out.
                d.reject();
                return d.result();
            }
            return press(d, d.btnCancel);
        });
        EXPECT_EQ(result, TfrmSetExpression::mrCancel);
        EXPECT_EQ(expression, u("[数量]"));
    }
}

// An emptied memo is a valid answer on OK and must overwrite the old expression, not be taken for
// a cancel.
TEST_F(ExprDialogsTest, OkWithAnEmptyMemoHandsBackEmptyText)
{
    QString expression = u("[数量]");
    editExpression(expression, [](TfrmSetExpression &d) {
        d.memExpr->clear();
        return press(d, d.btnOK);
    });
    EXPECT_EQ(expression, QString());
}

TEST_F(ExprDialogsTest, NoDisplayRefusesAndLeavesTheExpression)
{
    // With an empty runner no modal dialog can be run. Execute has to report that by throwing,
    // since a returned mrCancel would look like the user's choice.
    ModalRunnerGuard none { {} };
    QString expression = u("[数量]");
    TfrmSetExpression dialog;
    EXPECT_THROW(dialog.Execute(query, 2, expression, u("表达式")), ENoDisplay);
    EXPECT_EQ(expression, u("[数量]"));
}

// The button adds its own blank on each side and leaves those already in the text. Replacing X in
// "[a] X [b]" by + therefore gives two blanks on both sides of the operator.
TEST_F(ExprDialogsTest, OperatorsReplaceTheSelectionFramedInBlanks)
{
    QString expression = u("[a] X [b]");
    editExpression(expression, [](TfrmSetExpression &d) {
        const std::pair<QPushButton *, const char *> buttons[] = { { d.sbAdd, "+" }, { d.sbSub, "-" },
            { d.sbMulti, "*" }, { d.sbDiv, "/" }, { d.sbEqual, "=" }, { d.SpeedButton10, "<>" },
            { d.SpeedButton11, ">" }, { d.SpeedButton12, "<" }, { d.SpeedButton13, ">=" },
            { d.SpeedButton14, "<=" }, { d.SpeedButton5, "(" }, { d.SpeedButton6, ")" } };
        for (const auto &[button, op] : buttons) {
            SCOPED_TRACE(op);
            EXPECT_EQ(button->text(), u(op));
            d.memExpr->setPlainText(u("[a] X [b]"));
            QTextCursor c = d.memExpr->textCursor();
            // Positions 4 to 5 cover the X alone. textCursor() returns a copy, so the selection
            // takes effect only through setTextCursor below.
            c.setPosition(4);
            c.setPosition(5, QTextCursor::KeepAnchor);
            d.memExpr->setTextCursor(c);
            button->click();
            EXPECT_EQ(d.memExpr->toPlainText(), u("[a]  ") + u(op) + u("  [b]"));
            // The caret ends behind the operator and its two blanks: for "<>" that is 4 + 2 + 2 =
            // 8.
            EXPECT_EQ(d.memExpr->textCursor().position(), 4 + QString::fromUtf8(op).size() + 2);
        }
        // Without a selection the operator goes in at the caret.
        d.memExpr->setPlainText(u("1"));
        caretToEnd(d);
        d.sbMulti->click();
        // This types where the click left the caret, so "1 * 2" comes out right only if the caret
        // moved past the inserted operator.
        d.memExpr->insertPlainText(u("2"));
        return press(d, d.btnOK);
    });
    EXPECT_EQ(expression, u("1 * 2"));
}

TEST_F(ExprDialogsTest, FieldButtonInsertsTheChosenOutputField)
{
    QString expression = u("= ");
    script.then<TfrmInsertField>([](TfrmInsertField &p) {
        // In mode 2 the picker offers a single source, the query result, with the report's output
        // fields under it.
        EXPECT_EQ(p.lstViews->count(), 1);
        EXPECT_EQ(p.lstViews->item(0)->text(), u("查询结果"));
        EXPECT_EQ(p.lstFields->count(), 5);
        p.lstFields->setCurrentRow(3);
        return press(p, p.btnOK);
    });
    editExpression(expression, [](TfrmSetExpression &d) {
        caretToEnd(d);
        d.sbInsertField->click();
        // The caret must follow the inserted field, or the next piece would land in front of it.
        EXPECT_EQ(d.memExpr->textCursor().position(), d.memExpr->toPlainText().size());
        return press(d, d.btnOK);
    });
    // One of the two blanks before the field was in the text already, the other belongs to the
    // inserted piece.
    EXPECT_EQ(expression, u("=  [金额] "));
}

// Two ways to come back without a field: OK while the list is empty, then Cancel. Neither may
// leave even the framing blanks behind.
TEST_F(ExprDialogsTest, FieldPickerCancelledOrEmptyInsertsNothing)
{
    QString expression = u("x");
    // Mode 1 goes to the picker unchanged: the views, here without a catalogue to list fields from.
    script.then<TfrmInsertField>([](TfrmInsertField &p) {
        EXPECT_EQ(p.lstViews->item(0)->text(), u("销售单明细"));
        EXPECT_EQ(p.lstFields->count(), 0);
        return press(p, p.btnOK);
    });
    script.then<TfrmInsertField>([](TfrmInsertField &p) {
        p.lstViews->setCurrentRow(0);
        return press(p, p.btnCancel);
    });
    editExpression(
        expression,
        [](TfrmSetExpression &d) {
            d.sbInsertField->click();
            d.sbInsertField->click();
            return press(d, d.btnOK);
        },
        1);
    EXPECT_EQ(expression, u("x"));
}

// The first click takes the callback that accepts, the second the one that cancels, so a single
// call is expected in the text.
TEST_F(ExprDialogsTest, ParameterButtonInsertsTheReportParameterCall)
{
    QString expression;
    script.then<TfrmInsertParam>([](TfrmInsertParam &p) {
        EXPECT_TRUE(p.btnAdd->isHidden());
        p.lstParameters->setCurrentRow(1);
        return press(p, p.BitBtn1);
    });
    script.then<TfrmInsertParam>([](TfrmInsertParam &p) { return press(p, p.BitBtn2); });
    editExpression(expression, [](TfrmSetExpression &d) {
        d.sbInsertParameter->click();
        d.sbInsertParameter->click();
        return press(d, d.btnOK);
    });
    EXPECT_EQ(expression, u(" 报表参数值('结束日期') "));
    // Choosing a parameter writes a call that names it; the report's own list stays as it was.
    EXPECT_EQ(query.Parameters.count(), 2);
}

// Picks `name` in the function picker's root list.
std::function<int(TfrmRepFunc &)> pickFunction(const char *name)
{
    // The picker opens on the root, which lists the functions of every class, so a name can be
    // found without choosing its class first. The exact match minds case.
    return [name](TfrmRepFunc &p) {
        const QList<QListWidgetItem *> rows = p.lstFuncs->findItems(u(name), Qt::MatchExactly);
        EXPECT_EQ(rows.size(), 1) << name;
        // A missing name is reported above as a failure; the check keeps front() from being called
        // on an empty list.
        if (!rows.isEmpty())
            p.lstFuncs->setCurrentItem(rows.front());
        return press(p, p.btnOK);
    };
}

// "PI()" has an empty argument part, so the argument dialog answers OK without being shown and no
// callback is queued for it.
TEST_F(ExprDialogsTest, FunctionWithoutArgumentsSkipsTheArgumentDialog)
{
    QString expression;
    script.then<TfrmRepFunc>(pickFunction("PI"));
    editExpression(expression, [](TfrmSetExpression &d) {
        d.sbInsertFunction->click();
        return press(d, d.btnOK);
    });
    EXPECT_EQ(expression, u(" PI() "));
}

// Runs the dialogs recursively: the expression dialog opens the argument dialog, whose row button
// opens another expression dialog, which inserts a function with arguments of its own. Each
// callback queues what its next click will open, so the queue follows the nesting.
TEST_F(ExprDialogsTest, FunctionArgumentsComeFromTheRowsAndNestedExpressions)
{
    QString expression;
    script.then<TfrmRepFunc>(pickFunction("SUBSTRING"));
    script.then<TfrmRepFuncArgument>([this](TfrmRepFuncArgument &a) {
        EXPECT_EQ(a.lblSyntax->text(), u("SUBSTRING(<S>,<N1>,<N2>)"));
        // "<S>" would strike the rest through as markup.
        EXPECT_EQ(a.lblSyntax->textFormat(), Qt::PlainText);
        EXPECT_EQ(a.lblDescription->text(), u("返回字符串S从N1起长度为N2的字符串"));
        for (int i = 0; i < 5; ++i) {
            // SUBSTRING takes three arguments, so the edits and buttons of rows 0 to 2 are on and
            // those of rows 3 and 4 are off.
            EXPECT_EQ(a.edtArgument[i]->isEnabledTo(&a), i < 3) << i;
            EXPECT_EQ(a.sbArgument[i]->isEnabledTo(&a), i < 3) << i;
        }
        a.edtArgument[1]->setText(u("1"));
        a.edtArgument[2]->setText(u("keep"));
        // Row 1 through its own expression dialog, which nests a function of its own.
        script.then<TfrmSetExpression>([this](TfrmSetExpression &e) {
            // Titles number the rows from one while the arrays count from zero: button 0 opens
            // "参数1".
            EXPECT_EQ(e.GroupBox1->title(), u("参数1"));
            script.then<TfrmRepFunc>(pickFunction("TRIM"));
            script.then<TfrmRepFuncArgument>([this](TfrmRepFuncArgument &inner) {
                // The innermost level: the field arrives as " [商品名称] ", and the row of TRIM takes
                // it without the outer blanks.
                script.then<TfrmSetExpression>([](TfrmSetExpression &f) {
                    f.sbInsertField->click();
                    return press(f, f.btnOK);
                });
                script.then<TfrmInsertField>([](TfrmInsertField &p) {
                    p.lstFields->setCurrentRow(1);
                    return press(p, p.btnOK);
                });
                inner.sbArgument[0]->click();
                return press(inner, inner.btnOK);
            });
            e.sbInsertFunction->click();
            e.memExpr->moveCursor(QTextCursor::End);
            // The added line break must vanish with the blanks around the TRIM call when row 1
            // takes the text over; otherwise it would end up inside the SUBSTRING call.
            e.memExpr->insertPlainText(u("\n"));
            return press(e, e.btnOK);
        });
        a.sbArgument[0]->click();
        // A cancelled nested dialog leaves its row alone.
        script.then<TfrmSetExpression>([](TfrmSetExpression &e) {
            e.memExpr->setPlainText(u("changed"));
            return press(e, e.btnCancel);
        });
        a.sbArgument[2]->click();
        // " TRIM([商品名称]) " and its line break have been trimmed to the bare call. Row 3 still
        // reads "keep", as the final text shows.
        EXPECT_EQ(a.edtArgument[0]->text(), u("TRIM([商品名称])"));
        return press(a, a.btnOK);
    });
    editExpression(expression, [](TfrmSetExpression &d) {
        d.sbInsertFunction->click();
        return press(d, d.btnOK);
    });
    EXPECT_EQ(expression, u(" SUBSTRING(TRIM([商品名称]),1,keep) "));
}

// A function is inserted once both of its dialogs are accepted. The first click stops at the
// picker, the second at the arguments, where the text already typed is dropped.
TEST_F(ExprDialogsTest, CancelledPickerOrArgumentsInsertNothing)
{
    QString expression = u("x");
    script.then<TfrmRepFunc>([](TfrmRepFunc &p) { return press(p, p.btnCancel); });
    script.then<TfrmRepFunc>(pickFunction("AVG"));
    script.then<TfrmRepFuncArgument>([](TfrmRepFuncArgument &a) {
        a.edtArgument[0]->setText(u("[金额]"));
        return press(a, a.btnCancel);
    });
    editExpression(expression, [](TfrmSetExpression &d) {
        d.sbInsertFunction->click();
        d.sbInsertFunction->click();
        return press(d, d.btnOK);
    });
    EXPECT_EQ(expression, u("x"));
}

TEST(RepFuncPicker, OpensOnTheRootWithEveryFunction)
{
    TfrmRepFunc picker;
    ASSERT_EQ(picker.tvClass->topLevelItemCount(), 1);
    QTreeWidgetItem *root = picker.tvClass->topLevelItem(0);
    EXPECT_EQ(root->text(0), u("所有函数"));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 14);
    EXPECT_EQ(root->child(7)->text(0), u("进货管理"));
    EXPECT_EQ(picker.tvClass->currentItem(), root);
    // The root applies no class filter, so its list is as long as the whole catalogue.
    EXPECT_EQ(picker.lstFuncs->count(), picker.catalogue().Count());
    EXPECT_EQ(picker.lstFuncs->currentRow(), 0);
    EXPECT_EQ(picker.lstFuncs->item(0)->text(), u("ABS"));
    EXPECT_EQ(picker.lblSyntax->text(), u("ABS(<N>)"));

    // Choosing a class refills the list and selects its first row, which in turn fills the labels:
    // AVG is described without a click on it.
    picker.tvClass->setCurrentItem(root->child(1));
    EXPECT_EQ(picker.lstFuncs->count(), 5);
    EXPECT_EQ(picker.lblSyntax->text(), u("AVG(<Value>)"));
    EXPECT_EQ(picker.lblDescription->text(), u("平均值"));
    picker.lstFuncs->setCurrentRow(4);
    EXPECT_EQ(picker.lstFuncs->currentItem()->text(), u("SUM"));
    EXPECT_EQ(picker.lblSyntax->text(), u("SUM(<Value>)"));
}

// OK closes the picker even when no function is selected, and Execute then gives null. A caller
// has to test the pointer, not assume that OK brought a function.
TEST(RepFuncPicker, EmptyClassShowsNothingAndOkGivesNull)
{
    ModalRunnerGuard guard([](QWidget &d) {
        // The cast holds because the picker is the only dialog opened while this guard is in
        // place.
        auto &p = static_cast<TfrmRepFunc &>(d);
        p.tvClass->setCurrentItem(p.tvClass->topLevelItem(0)->child(13));
        EXPECT_EQ(p.lstFuncs->count(), 0);
        EXPECT_EQ(p.lblSyntax->text(), QString());
        EXPECT_EQ(p.lblDescription->text(), QString());
        return press(p, p.btnOK);
    });
    TfrmRepFunc picker;
    EXPECT_EQ(picker.Execute(), nullptr);
}

// A row carries just its name, and the lookup by name ignores case. SUM and sum are listed as two
// rows, but both lead to the entry that comes first in the catalogue.
TEST(RepFuncPicker, NamesThatDifferInCaseBothGiveTheFirstEntry)
{
    auto catalogue = std::make_unique<TKvFunctionLibrary>();
    catalogue->AddFunction(500, u("sum"), u("统计函数"), u("sum(<A>,<B>)"), u("second"));
    int row = 0;
    // `row` is captured by reference, so the one callback picks a different row on each pass of
    // the loop below.
    ModalRunnerGuard guard([&row](QWidget &d) {
        auto &p = static_cast<TfrmRepFunc &>(d);
        p.tvClass->setCurrentItem(p.tvClass->topLevelItem(0)->child(1));
        // MatchFixedString ignores case unless told otherwise, so it finds both spellings where
        // MatchExactly would find one.
        const QList<QListWidgetItem *> rows = p.lstFuncs->findItems(u("sum"), Qt::MatchFixedString);
        EXPECT_EQ(rows.size(), 2);
        p.lstFuncs->setCurrentItem(rows.value(row));
        EXPECT_EQ(p.lblSyntax->text(), u("SUM(<Value>)"));
        // A double click chooses as OK does.
        emit p.lstFuncs->itemDoubleClicked(p.lstFuncs->currentItem());
        return p.result();
    });
    TfrmRepFunc picker(std::move(catalogue), nullptr);
    for (row = 0; row < 2; ++row) {
        // The caller owns the returned entry, and the same picker can be run again for another.
        const std::unique_ptr<TRepFunction> chosen = picker.Execute();
        ASSERT_NE(chosen, nullptr);
        // Id 5 is the built-in entry; 500 would mean that the added "sum" had been found.
        EXPECT_EQ(chosen->Function_Id, 5);
        EXPECT_EQ(chosen->Function_Name, u("SUM"));
        EXPECT_EQ(chosen->Class_Name, u("统计函数"));
        EXPECT_EQ(chosen->Description, u("求和"));
    }
}

// With more arguments than rows the dialog still opens, but nothing can be typed into it. OK then
// gives an empty argument text.
TEST(RepFuncArgumentDialog, SixArgumentsShowEveryRowDisabled)
{
    // Mode result and arguments would be the same if the dialog had been skipped, so the flag is
    // what proves that it was shown.
    bool shown = false;
    ModalRunnerGuard guard([&shown](QWidget &d) {
        shown = true;
        auto &a = static_cast<TfrmRepFuncArgument &>(d);
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(a.edtArgument[i]->isEnabledTo(&a));
        return press(a, a.btnOK);
    });
    TfrmRepFuncArgument dialog;
    // The label is also the input: Execute reads the arguments from its text, so it must be set
    // before the call.
    dialog.lblSyntax->setText(u("F(<A>,<B>,<C>,<D>,<E>,<F>)"));
    EXPECT_EQ(dialog.Execute(), TfrmRepFuncArgument::mrOk);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog.GetArguments(), QString());
}

// With no arguments to ask for, Execute answers mrOk at once, so callers need no special case. The
// runner fails the test if it is reached.
TEST(RepFuncArgumentDialog, NoArgumentPartReturnsOkUnshown)
{
    ModalRunnerGuard guard([](QWidget &) {
        ADD_FAILURE() << "shown";
        return 0;
    });
    for (const char *syntax : { "PI()", "", "NAMECASE" }) {
        TfrmRepFuncArgument dialog;
        dialog.lblSyntax->setText(u(syntax));
        EXPECT_EQ(dialog.Execute(), TfrmRepFuncArgument::mrOk) << syntax;
        EXPECT_EQ(dialog.GetArguments(), QString());
    }
}

TEST(RepFuncArgumentDialog, EnterMovesToTheNextControl)
{
    ModalRunnerGuard guard([](QWidget &d) {
        auto &a = static_cast<TfrmRepFuncArgument &>(d);
        // Keyboard focus needs a visible, active window, so the dialog is shown and its events
        // handled before the key is sent.
        a.show();
        a.activateWindow();
        a.edtArgument[0]->setFocus();
        QApplication::processEvents();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(a.edtArgument[0], &enter);
        QApplication::processEvents();
        // Enter moves on and must not press the dialog's default button, which would close it
        // halfway through the rows.
        EXPECT_TRUE(a.isVisible());
        EXPECT_NE(QApplication::focusWidget(), a.edtArgument[0]);
        // The picture buttons take no focus: the next row's edit.
        EXPECT_EQ(QApplication::focusWidget(), a.edtArgument[1]);
        a.edtArgument[1]->setText(u("b"));
        return press(a, a.btnOK);
    });
    TfrmRepFuncArgument dialog;
    dialog.lblSyntax->setText(u("POWER(<N1>,<N2>)"));
    EXPECT_EQ(dialog.Execute(), TfrmRepFuncArgument::mrOk);
    // Row 1 is enabled but empty, so it keeps its place and "b" remains the second argument of
    // POWER.
    EXPECT_EQ(dialog.GetArguments(), u(",b"));
}

// The same dialog object is run twice; the second run starts again from the condition passed in
// and ends with Cancel.
TEST_F(ExprDialogsTest, GroupDialogOpensOnTheConditionAndHandsItBack)
{
    script.then<TfrmSetGroup>([](TfrmSetGroup &g) {
        EXPECT_EQ(g.windowTitle(), u("分组"));
        EXPECT_EQ(g.GroupBox1->title(), u("条件"));
        EXPECT_EQ(g.Edit1->text(), u("[商品编码]"));
        return press(g, g.btnOK);
    });
    TfrmSetGroup dialog;
    EXPECT_EQ(dialog.Execute(query, u("[商品编码]")), TfrmSetGroup::mrOk);
    EXPECT_EQ(dialog.Condition(), u("[商品编码]"));

    script.then<TfrmSetGroup>([](TfrmSetGroup &g) {
        g.Edit1->setText(u("x"));
        return press(g, g.btnCancel);
    });
    EXPECT_EQ(dialog.Execute(query, u("[商品编码]")), TfrmSetGroup::mrCancel);
}

// The helper takes the condition by reference and writes to it after OK alone; on Cancel the
// caller keeps the old text.
TEST_F(ExprDialogsTest, GroupConditionChangesOnlyOnOk)
{
    for (const bool ok : { true, false }) {
        script.then<TfrmSetGroup>([ok](TfrmSetGroup &g) {
            g.Edit1->setText(u("[销售日期]"));
            return press(g, ok ? g.btnOK : g.btnCancel);
        });
        QString condition = u("[商品编码]");
        QWidget owner;
        EXPECT_EQ(
            EditGroupCondition(&owner, query, condition), ok ? TfrmSetGroup::mrOk : TfrmSetGroup::mrCancel);
        EXPECT_EQ(condition, ok ? u("[销售日期]") : u("[商品编码]"));
        // The dialog is gone with the call.
        EXPECT_TRUE(owner.findChildren<QDialog *>().isEmpty());
    }
}

TEST_F(ExprDialogsTest, GroupConditionComposedInTheExpressionDialogReplacesTheWholeText)
{
    script.then<TfrmSetGroup>([this](TfrmSetGroup &g) {
        // Three characters are selected to show that the result replaces the whole edit. An
        // insertion at the selection would leave the rest of [商品编码] behind.
        g.Edit1->setSelection(0, 3);
        script.then<TfrmSetExpression>([](TfrmSetExpression &e) {
            EXPECT_EQ(e.GroupBox1->title(), u("表达式"));
            EXPECT_EQ(e.memExpr->toPlainText(), u("[商品编码]"));
            e.memExpr->setPlainText(u("YEAROF([销售日期])\n "));
            return press(e, e.btnOK);
        });
        g.BitBtn1->trigger();
        // Unlike an argument row, the group condition is not trimmed: the line break and the blank
        // after it are kept, with LF turned into CR LF.
        EXPECT_EQ(g.Edit1->text(), u("YEAROF([销售日期])\r\n "));
        // A cancelled expression dialog leaves the edit.
        script.then<TfrmSetExpression>([](TfrmSetExpression &e) {
            e.memExpr->setPlainText(u("other"));
            return press(e, e.btnCancel);
        });
        g.BitBtn1->trigger();
        return press(g, g.btnOK);
    });
    TfrmSetGroup dialog;
    EXPECT_EQ(dialog.Execute(query, u("[商品编码]")), TfrmSetGroup::mrOk);
    EXPECT_EQ(dialog.Condition(), u("YEAROF([销售日期])\r\n "));
}

// Walks through the dialogs with typical content and has `shoot` measure each one. The callbacks
// are queued in the order of the clicks further down: field, parameter, function, arguments.
TEST_F(ExprDialogsTest, DialogsLookWhole)
{
    QString expression = u("SUM([金额])\r\n/ 2");
    script.then<TfrmInsertField>([](TfrmInsertField &p) {
        p.lstFields->setCurrentRow(3);
        shoot(p, "exprdialog-field.png");
        return press(p, p.btnOK);
    });
    script.then<TfrmInsertParam>([](TfrmInsertParam &p) {
        shoot(p, "exprdialog-param.png");
        return press(p, p.BitBtn1);
    });
    script.then<TfrmRepFunc>([](TfrmRepFunc &p) {
        p.tvClass->setCurrentItem(p.tvClass->topLevelItem(0)->child(2));
        // value(0) gives a null item if the name is missing, where front() would be undefined on
        // an empty list.
        p.lstFuncs->setCurrentItem(p.lstFuncs->findItems(u("SUBSTRING"), Qt::MatchExactly).value(0));
        shoot(p, "exprdialog-funcpicker.png");
        return press(p, p.btnOK);
    });
    script.then<TfrmRepFuncArgument>([](TfrmRepFuncArgument &a) {
        a.edtArgument[0]->setText(u("[商品名称]"));
        a.edtArgument[1]->setText(u("1"));
        a.edtArgument[2]->setText(u("4"));
        shoot(a, "exprdialog-arguments.png");
        // The size is checked after showing, so a layout that pushes the window larger is noticed.
        EXPECT_EQ(a.size(), QSize(474, 330));
        return press(a, a.btnOK);
    });
    editExpression(expression, [](TfrmSetExpression &d) {
        caretToEnd(d);
        d.sbAdd->click();
        d.sbInsertField->click();
        d.sbInsertParameter->click();
        d.sbInsertFunction->click();
        shoot(d, "exprdialog-expression.png");
        return press(d, d.btnOK);
    });
    script.then<TfrmSetGroup>([](TfrmSetGroup &g) {
        shoot(g, "exprdialog-group.png");
        // The second picture holds a condition with a line break, the case in which a one-line
        // edit has most to cope with.
        g.Edit1->setText(u("[商品编码]\r\n+ [商品名称]"));
        shoot(g, "exprdialog-group-twolines.png");
        return press(g, g.btnOK);
    });
    TfrmSetGroup group;
    group.Execute(query, u("[商品编码]"));
}

} // namespace
