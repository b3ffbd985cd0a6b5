/*
 * Plays a user through the expression editor, its pickers, the function catalogue, the argument
 * rows and the CASE builder, using a query built in memory. Modal steps are queued in a
 * DialogScript in the order the dialogs open; a callback receives the dialog, changes its widgets
 * and returns the result it closes with. A callback may click a button that opens the next
 * scripted dialog, so an outer callback can still be running while later entries are used. Message
 * boxes go to a scripted answerer, so the tests can check their wording or that none appeared.
 */
#include "platform/ui/dialoganswerer.h"
#include "tests/userreport/dialogscript.h"
#include "userreport/definitions/repquery.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/casepaircheck.h"
#include "userreport/wizard/forms/exprinsertpanel.h"
#include "userreport/wizard/forms/frmcasefunc.h"
#include "userreport/wizard/forms/frmcasefuncitem.h"
#include "userreport/wizard/forms/frmfuncargument.h"
#include "userreport/wizard/forms/frminsertfield.h"
#include "userreport/wizard/forms/frminsertlike.h"
#include "userreport/wizard/forms/frminsertparam.h"
#include "userreport/wizard/forms/frminsertsqlfunc.h"
#include "userreport/wizard/forms/frmsetexpr.h"
#include "userreport/wizard/forms/insertfieldlists.h"
#include "userreport/wizard/forms/wizarddialoghooks.h"
#include "tests/userreport/utf8text.h"

#include <QCheckBox>
#include <QGroupBox>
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

// Picks a function from the catalogue by name.
int choose(TfrmInsertSQLFunc &catalogue, const QString &name)
{
    const auto found = catalogue.lstFuncs->findItems(name, Qt::MatchExactly);
    EXPECT_FALSE(found.isEmpty()) << name.toStdString();
    // The failed expectation does not stop the callback, so it returns Rejected to close the
    // catalogue instead of calling first() on an empty list.
    if (found.isEmpty())
        return QDialog::Rejected;
    // Changing the current item is enough for the catalogue to take the function as chosen. The
    // name must belong to the class being shown, since the list holds just that class's functions.
    catalogue.lstFuncs->setCurrentItem(found.first());
    return QDialog::Accepted;
}

// Two views, two output fields and a parameter; no database behind it.
class WizardDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The alias doubles as the view's id. Nothing here has a field catalogue, so these views
        // appear in the picker with an empty field list.
        for (const char *alias : { "销售明细", "商品" }) {
            auto v = std::make_unique<TRepView>();
            v->View_Id = u(alias);
            v->Alias = u(alias);
            q.Views.add(std::move(v));
        }
        // Setting the output name is enough for ResultFieldsMode, which lists these names in the
        // order they are added: row 0 is 商品名称, row 1 is 金额_合计.
        for (const char *name : { "商品名称", "金额_合计" }) {
            auto f = std::make_unique<TRepField>();
            f->OutputName = u(name);
            q.Fields.add(std::move(f));
        }
        auto p = std::make_unique<TRepParameter>();
        p->Name = u("起始日期");
        p->DataType = u("日期");
        q.Parameters.add(std::move(p));
    }

    QString memo() const { return editor.memExpr->toPlainText(); }
    // Replaces the whole text, then selects from selStart to selEnd, or puts the caret at the end
    // when selStart is negative. selEnd counts only together with selStart.
    void typeInto(const QString &text, int selStart = -1, int selEnd = -1)
    {
        editor.memExpr->setPlainText(text);
        QTextCursor c = editor.memExpr->textCursor();
        if (selStart >= 0) {
            // The first call moves anchor and caret together, the second moves the caret alone,
            // which makes the selection. With 4 and 5 in "[a] = [b]" just the equals sign is
            // selected.
            c.setPosition(selStart);
            c.setPosition(selEnd, QTextCursor::KeepAnchor);
        } else {
            // setPlainText leaves the caret at the start, so without this move an insertion would
            // land before the text.
            c.movePosition(QTextCursor::End);
        }
        // textCursor() returns a copy; the editor takes the new position only when the copy is set
        // back.
        editor.memExpr->setTextCursor(c);
    }
    // Finds a button by its exact caption. A miss is recorded as a failure and gives null, since a
    // fatal assertion cannot be used in a function that returns a value.
    QPushButton *button(const QString &caption) const
    {
        for (QPushButton *b : editor.GroupBox2->findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    TRepQuery q;
    TfrmSetExpr editor;
    platform::ScriptedAnswerer answerer;
    // Installs the answerer for the whole test. It has to follow answerer, which must exist before
    // its address is used and must be destroyed after this guard.
    platform::DialogAnswererGuard answers { &answerer };
};

// ---- the expression editor ----

TEST_F(WizardDialogsTest, OperatorAndWordButtonsInsertTheirCaptionBetweenBlanks)
{
    editor.start(q, ViewFieldsMode, QString(), u("联接条件"));
    // The title passed to start is shown with a blank on either side.
    EXPECT_EQ(editor.GroupBox1->title(), u(" 联接条件 "));
    for (const char *caption : { "+", "-", "*", "/", "||", ">", "<", ">=", "<=", "=", "<>", "(", ")", "并且",
             "或者", "非", "是空值", "非空值" }) {
        // The text is reset for each caption, so insertions do not pile up and the expected result
        // stays "a" plus one piece.
        typeInto(u("a"));
        QPushButton *b = button(u(caption));
        ASSERT_NE(b, nullptr);
        b->click();
        EXPECT_EQ(memo(), u("a ") + u(caption) + u(" ")) << caption;
    }
}

TEST_F(WizardDialogsTest, AnInsertionReplacesTheSelectionAndLeavesTheCaretBehindIt)
{
    editor.start(q, ViewFieldsMode, QString(), u("x"));
    typeInto(u("[a] = [b]"), 4, 5);
    button(u("<>"))->click();
    // The piece " <> " replaces the one selected character and the blanks around the selection
    // stay, hence two blanks on each side.
    EXPECT_EQ(memo(), u("[a]  <>  [b]"));
    // The replaced character stood at 4 and the piece is four characters long, so the caret ends
    // at 4 + 4 = 8.
    EXPECT_EQ(editor.memExpr->textCursor().position(), 8);
    button(u("并且"))->click();
    // The second piece goes in at that caret, between the blank that ends the first piece and the
    // blank before [b].
    EXPECT_EQ(memo(), u("[a]  <>  并且  [b]"));
}

TEST_F(WizardDialogsTest, TheEditedTextGoesBackOnlyOnOk)
{
    QString text = u("[商品.编码]");
    {
        DialogScript script;
        script.then<TfrmSetExpr>([](TfrmSetExpr &e) {
            EXPECT_EQ(e.memExpr->toPlainText(), u("[商品.编码]"));
            e.memExpr->setPlainText(u("changed"));
            return int(QDialog::Rejected);
        });
        // The text is passed by reference, and a rejected run must leave it alone although the
        // memo was changed.
        EXPECT_EQ(editor.Execute(q, ViewFieldsMode, text, u("t")), int(QDialog::Rejected));
    }
    EXPECT_EQ(text, u("[商品.编码]"));
    {
        DialogScript script;
        script.then<TfrmSetExpr>([](TfrmSetExpr &e) {
            e.memExpr->setPlainText(u("a\n  b "));
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(editor.Execute(q, ViewFieldsMode, text, u("t")), int(QDialog::Accepted));
    }
    // The line break and the trailing blank come back too: the editor does not trim or join lines.
    EXPECT_EQ(text, u("a\n  b "));
}

TEST_F(WizardDialogsTest, PickerButtonsInsertWhatWasChosenAndNothingOnCancel)
{
    // One click in the editor: work scripts the dialogs it opens, and inserted is what must follow
    // the "x" typed beforehand. An empty string means that the text stays as it was.
    struct Case
    {
        const char *name;
        int mode;
        std::function<void(DialogScript &)> work;
        const char *inserted;
    };
    const Case cases[] = {
        { "result field", ResultFieldsMode,
            [](DialogScript &s) {
                s.then<TfrmInsertField>([](TfrmInsertField &p) {
                    // Row 1 is the second output field; the editor inserts it in brackets,
                    // qualified with the result view's name.
                    p.lstFields->setCurrentRow(1);
                    return int(QDialog::Accepted);
                });
            },
            " [查询结果.金额_合计] " },
        { "field cancelled", ResultFieldsMode, [](DialogScript &s) { s.cancel<TfrmInsertField>(); }, "" },
        // Without a catalogue behind the views there is no field to insert.
        { "view without fields", ViewFieldsMode,
            [](DialogScript &s) {
                s.then<TfrmInsertField>([](TfrmInsertField &) { return int(QDialog::Accepted); });
            },
            "" },
        { "parameter", ViewFieldsMode,
            [](DialogScript &s) {
                // Accepted without a selection, so the picker must already stand on the first
                // parameter.
                s.then<TfrmInsertParam>([](TfrmInsertParam &) { return int(QDialog::Accepted); });
            },
            " 参数(\"起始日期\") " },
        { "parameter cancelled", ViewFieldsMode, [](DialogScript &s) { s.cancel<TfrmInsertParam>(); }, "" },
        { "function without arguments", ViewFieldsMode,
            [](DialogScript &s) {
                // GETDATE() has empty parentheses, so no argument dialog is scripted for it.
                s.then<TfrmInsertSQLFunc>([](TfrmInsertSQLFunc &c) { return choose(c, u("GETDATE")); });
            },
            " GETDATE() " },
        { "function with arguments", ViewFieldsMode,
            [](DialogScript &s) {
                // A function with parameters opens a second dialog after the catalogue closes. The
                // two rows are joined by a comma without a blank.
                s.then<TfrmInsertSQLFunc>([](TfrmInsertSQLFunc &c) {
                     return choose(c, u("ROUND"));
                 }).then<TfrmFuncArgument>([](TfrmFuncArgument &a) {
                    a.edtArgument[0]->setText(u("[销售明细.金额]"));
                    a.edtArgument[1]->setText(u("2"));
                    return int(QDialog::Accepted);
                });
            },
            " ROUND([销售明细.金额],2) " },
        { "arguments cancelled", ViewFieldsMode,
            [](DialogScript &s) {
                // Cancelling the arguments drops the function as well; no empty ABS() is left in
                // the text.
                s.then<TfrmInsertSQLFunc>([](TfrmInsertSQLFunc &c) {
                     return choose(c, u("ABS"));
                 }).cancel<TfrmFuncArgument>();
            },
            "" },
        { "pattern", ViewFieldsMode,
            [](DialogScript &s) {
                s.then<TfrmInsertLike>([](TfrmInsertLike &l) {
                    // The pattern is typed bare; the quotes and the operator word are added when
                    // it is inserted.
                    l.edtLike->setText(u("abc%"));
                    return int(QDialog::Accepted);
                });
            },
            " 类似 'abc%' " },
        { "pattern with escape", ViewFieldsMode,
            [](DialogScript &s) {
                s.then<TfrmInsertLike>([](TfrmInsertLike &l) {
                    // Double quotes typed around the pattern are removed before the single quotes
                    // are put on, so "10!%" becomes '10!%'. The check box appends the ESCAPE
                    // clause.
                    l.edtLike->setText(u("\"10!%\""));
                    l.CheckBox1->setChecked(true);
                    return int(QDialog::Accepted);
                });
            },
            " 类似 '10!%'  ESCAPE '!' " },
        { "blank pattern", ViewFieldsMode,
            [](DialogScript &s) {
                s.then<TfrmInsertLike>([](TfrmInsertLike &l) {
                    // OK on a pattern of blanks inserts nothing, exactly like a cancel.
                    l.edtLike->setText(u("   "));
                    return int(QDialog::Accepted);
                });
            },
            "" },
    };
    // Runs parallel to cases by index, as pointers to members so that the loop can click a
    // different button each time. A new case needs an entry at the same position here.
    const std::pair<const char *, QPushButton * TfrmSetExpr::*> buttons[]
        = { { "result field", &TfrmSetExpr::sbInsertField },
              { "field cancelled", &TfrmSetExpr::sbInsertField },
              { "view without fields", &TfrmSetExpr::sbInsertField },
              { "parameter", &TfrmSetExpr::sbInsertParameter },
              { "parameter cancelled", &TfrmSetExpr::sbInsertParameter },
              { "function without arguments", &TfrmSetExpr::sbInsertFuncion },
              { "function with arguments", &TfrmSetExpr::sbInsertFuncion },
              { "arguments cancelled", &TfrmSetExpr::sbInsertFuncion }, { "pattern", &TfrmSetExpr::sbLike },
              { "pattern with escape", &TfrmSetExpr::sbLike }, { "blank pattern", &TfrmSetExpr::sbLike } };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        // Stops the test when the two tables get out of step, before a wrong button is clicked.
        ASSERT_STREQ(buttons[i].first, c.name);
        // Restarts the shared editor in the case's mode, which decides whether the field picker
        // offers views or the query result.
        editor.start(q, c.mode, QString(), u("t"));
        typeInto(u("x"));
        {
            // The script lives only for this one click, so the memo is compared after the dialogs
            // have closed.
            DialogScript script;
            c.work(script);
            (editor.*buttons[i].second)->click();
        }
        EXPECT_EQ(memo(), u("x") + u(c.inserted)) << c.name;
    }
    // Cancelled pickers and the blank pattern are dealt with silently; no case raises a message.
    EXPECT_TRUE(answerer.calls().isEmpty());
}

TEST_F(WizardDialogsTest, WithoutADisplayNoHookWaitsAndEachAnswersAsCancel)
{
    // With a display the hooks would open real dialogs, so the expectations below depend on this.
    ASSERT_FALSE(hasDisplay());
    QString text = u("keep");
    // The hooks that edit a text return false and leave it alone, while the picking hooks below
    // return an empty string. A caller therefore sees the same outcome as after a cancel, and no
    // exception reaches it.
    EXPECT_FALSE(editJoinCondition(q, text));
    EXPECT_FALSE(editUserFieldExpression(q, text));
    EXPECT_FALSE(askLikePattern(text));
    EXPECT_FALSE(askNewReportName(text));
    EXPECT_EQ(text, u("keep"));
    EXPECT_TRUE(pickViewField(q).isEmpty());
    EXPECT_TRUE(pickResultField(q).isEmpty());
    EXPECT_TRUE(pickRowFunction(q).isEmpty());
    EXPECT_TRUE(pickTotalFunction(q).isEmpty());
    EXPECT_TRUE(answerer.calls().isEmpty());
}

// ---- the hooks ----

TEST_F(WizardDialogsTest, HooksOpenTheirDialogInTheStepsMode)
{
    // The hooks have different signatures, so they are brought to one shape here: query in,
    // resulting text out.
    struct Case
    {
        const char *name;
        std::function<QString(TRepQuery &)> hook;
        std::function<void(DialogScript &)> work;
        const char *result;
    };
    // Scripts an editor that checks its title, replaces the text and accepts. The captured
    // pointers refer to string literals, so they stay valid when the callback runs later.
    auto editTo = [](const char *title, const char *text) {
        return [=](DialogScript &s) {
            s.then<TfrmSetExpr>([=](TfrmSetExpr &e) {
                EXPECT_EQ(e.GroupBox1->title(), u(" ") + u(title) + u(" "));
                e.memExpr->setPlainText(u(text));
                return int(QDialog::Accepted);
            });
        };
    };
    // Turns a hook with a bool result and a text reference into one that returns a string.
    // "cancelled:old" thus shows two things at once: the hook returned false and the text was not
    // touched.
    auto viaBool = [](bool (*hook)(TRepQuery &, QString &)) {
        return [hook](TRepQuery &query) {
            QString text = u("old");
            return hook(query, text) ? text : u("cancelled:") + text;
        };
    };
    // Checks which view is highlighted on opening, which reveals the mode the hook used, then
    // takes the second field. On an empty field list there is no row 1, so nothing is chosen.
    auto pickSecond = [](const char *view) {
        return [=](DialogScript &s) {
            s.then<TfrmInsertField>([=](TfrmInsertField &p) {
                EXPECT_EQ(p.chosenView(), u(view));
                p.lstFields->setCurrentRow(1);
                return int(QDialog::Accepted);
            });
        };
    };
    // The argument editor opened from the catalogue works in the hook's mode.
    auto argumentFromPicker = [](int mode, const char *view) {
        // Queues four dialogs in opening order. The catalogue closes first; then the click in the
        // argument dialog runs the editor, whose own click runs the field picker. The last three
        // are therefore nested, and each inner one closes before the outer callback returns.
        return [=](DialogScript &s) {
            s.then<TfrmInsertSQLFunc>([](TfrmInsertSQLFunc &c) { return choose(c, u("ABS")); })
                .then<TfrmFuncArgument>([](TfrmFuncArgument &a) {
                    a.sbArgument[0]->click();
                    return int(QDialog::Accepted);
                })
                .then<TfrmSetExpr>([](TfrmSetExpr &e) {
                    // Rows are counted from 1 in the title, so button 0 opens the editor for 参数1.
                    EXPECT_EQ(e.GroupBox1->title(), u(" 参数1 "));
                    e.sbInsertField->click();
                    return int(QDialog::Accepted);
                })
                .then<TfrmInsertField>([=](TfrmInsertField &p) {
                    // The view on offer is what proves the mode; the mode itself is used only in
                    // the failure message.
                    EXPECT_EQ(p.chosenView(), u(view)) << mode;
                    p.lstFields->setCurrentRow(0);
                    return int(QDialog::Accepted);
                });
        };
    };
    // pickResultField returns the bare output name, without brackets or view. In the total
    // function the field keeps its blanks inside the parentheses, and the function ends with a
    // blank but has none in front, unlike the text the editor inserts.
    const Case cases[] = {
        { "user field", viaBool(editUserFieldExpression), editTo("自定字段表达式", "[商品.编码]"),
            "[商品.编码]" },
        { "join", viaBool(editJoinCondition), editTo("联接条件", "[a.x]=[b.x]"), "[a.x]=[b.x]" },
        { "join cancelled", viaBool(editJoinCondition), [](DialogScript &s) { s.cancel<TfrmSetExpr>(); },
            "cancelled:old" },
        { "result field", pickResultField, pickSecond("查询结果"), "金额_合计" },
        { "result field cancelled", pickResultField, [](DialogScript &s) { s.cancel<TfrmInsertField>(); },
            "" },
        { "view field without catalogue", pickViewField, pickSecond("销售明细"), "" },
        { "total function", pickTotalFunction, argumentFromPicker(ResultFieldsMode, "查询结果"),
            "ABS( [查询结果.商品名称] ) " },
        // No catalogue behind the views: the argument stays empty.
        { "row function", pickRowFunction, argumentFromPicker(ViewFieldsMode, "销售明细"), "ABS() " },
        { "row function cancelled", pickRowFunction, [](DialogScript &s) { s.cancel<TfrmInsertSQLFunc>(); },
            "" },
    };
    for (const Case &c : cases) {
        // A fresh script per case, so one case's dialogs cannot be taken up by the next.
        DialogScript script;
        c.work(script);
        EXPECT_EQ(c.hook(q), u(c.result)) << c.name;
    }
}

TEST_F(WizardDialogsTest, LikeHookOffersNoEscapeAndRefusesABlankPattern)
{
    QString pattern = u("old");
    {
        DialogScript script;
        script.then<TfrmInsertLike>([](TfrmInsertLike &l) {
            // isHidden asks whether the box itself was hidden; isVisible would also be false
            // merely because its window is not on screen.
            EXPECT_TRUE(l.CheckBox1->isHidden());
            l.edtLike->setText(u(" ab% "));
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(askLikePattern(pattern));
    }
    // The hook returns the pattern as typed, with outer blanks and without the quotes and operator
    // word that the editor adds.
    EXPECT_EQ(pattern, u(" ab% "));
    {
        DialogScript script;
        script.then<TfrmInsertLike>([](TfrmInsertLike &l) {
            l.edtLike->setText(u("  "));
            return int(QDialog::Accepted);
        });
        // OK on blanks counts as a refusal, and the earlier pattern stays in place.
        EXPECT_FALSE(askLikePattern(pattern));
    }
    EXPECT_EQ(pattern, u(" ab% "));
}

// ---- the function catalogue ----

TEST_F(WizardDialogsTest, CatalogueListsAClassSortedAndShowsTheFirstEntry)
{
    TfrmInsertSQLFunc catalogue;
    // The catalogue is filled on construction, with no start call needed. One root holds all
    // classes as children.
    ASSERT_EQ(catalogue.tvClass->topLevelItemCount(), 1);
    QTreeWidgetItem *root = catalogue.tvClass->topLevelItem(0);
    EXPECT_EQ(root->text(0), u("所有函数"));
    QStringList classes;
    for (int i = 0; i < root->childCount(); ++i)
        classes << root->child(i)->text(0);
    // The order of the classes matters beyond looks, because they are selected by child index:
    // child(1) is the date class used below.
    EXPECT_EQ(classes, (QStringList { u("字符函数"), u("日期函数"), u("数学函数"), u("其他函数") }));
    // The root is selected at first and lists the functions of all classes together, so adding or
    // removing one changes this number.
    EXPECT_EQ(catalogue.lstFuncs->count(), 51);
    EXPECT_EQ(catalogue.lstFuncs->currentRow(), 0);
    EXPECT_EQ(catalogue.lblSyntax->text(), u("ABS(<Value>)"));
    // Shown as written: the angle brackets are no markup.
    EXPECT_EQ(catalogue.lblSyntax->textFormat(), Qt::PlainText);

    // Selecting a class refills the list with its own functions in alphabetical order and moves to
    // the first, so the syntax label changes to DATEADD.
    catalogue.tvClass->setCurrentItem(root->child(1));
    QStringList dates;
    for (int i = 0; i < catalogue.lstFuncs->count(); ++i)
        dates << catalogue.lstFuncs->item(i)->text();
    EXPECT_EQ(dates,
        (QStringList {
            u("DATEADD"), u("DATEDIFF"), u("DATEPART"), u("DAY"), u("GETDATE"), u("MONTH"), u("YEAR") }));
    EXPECT_EQ(catalogue.lblSyntax->text(), u("DATEADD(<datepart>,<n>,<date>)"));

    // Back to the root first: CHARINDEX is not among the date functions and would not be found.
    catalogue.tvClass->setCurrentItem(root);
    choose(catalogue, u("CHARINDEX"));
    EXPECT_EQ(catalogue.lblDescription->text(), u("返回字符串string1在指定的字符串string2中的开始位置"));
    const auto chosen = catalogue.chosenFunction();
    // The result can be empty, so it is checked before its members are read.
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Function_Id, 0);
    EXPECT_EQ(chosen->Class_Name, u("字符函数"));
    EXPECT_EQ(chosen->Syntax, u("CHARINDEX(<string1>,<string2>)"));
}

TEST_F(WizardDialogsTest, ArgumentRowsFollowTheSyntaxLine)
{
    // open is the number of argument rows that must be enabled, and shown tells whether the dialog
    // has to appear at all.
    struct Case
    {
        const char *syntax;
        int open;
        bool shown;
    };
    // The rows come from the names between the parentheses, with or without angle brackets:
    // DATEADD(<datepart>,<n>,<date>) opens three. Empty parentheses, or none as in the CASE line,
    // open no row and skip the dialog.
    const Case cases[] = {
        { "PI()", 0, false },
        { "GETDATE()", 0, false },
        { "CASE expr WHEN when_1 THEN result_1", 0, false },
        { "DAY(date)", 1, true },
        { "DATEDIFF(date1,date2)", 2, true },
        { "DATEADD(<datepart>,<n>,<date>)", 3, true },
        { "STUFF(<string1>,<start>,<length>,<string2>)", 4, true },
        { "dbo.NumberQuery1(<d1>,<d2>,<d3>,<value1>,<value2>)", 5, true },
        // More than the dialog has rows: shown with none to fill.
        { "F(a,b,c,d,e,f)", 0, true },
    };
    for (const Case &c : cases) {
        TfrmFuncArgument dialog;
        dialog.lblSyntax->setText(u(c.syntax));
        int shown = 0;
        {
            // Counts how often the dialog is really run, since Execute's result alone does not
            // tell a shown dialog from a skipped one.
            ModalRunnerGuard driver([&](QWidget &) {
                ++shown;
                return int(QDialog::Accepted);
            });
            // A skipped dialog also returns Accepted, so the caller can go on and insert a
            // function that takes no arguments.
            EXPECT_EQ(dialog.Execute(ViewFieldsMode), int(QDialog::Accepted)) << c.syntax;
        }
        EXPECT_EQ(shown, c.shown ? 1 : 0) << c.syntax;
        for (int i = 0; i < TfrmFuncArgument::MaxArguments; ++i) {
            EXPECT_EQ(dialog.edtArgument[i]->isEnabled(), i < c.open) << c.syntax << " row " << i;
            EXPECT_EQ(dialog.sbArgument[i]->isEnabled(), i < c.open) << c.syntax << " row " << i;
        }
        // Open rows are joined with commas even when empty, so n rows give n - 1 commas: three
        // rows give ",,". The max keeps zero rows from asking for -1.
        EXPECT_EQ(dialog.BuildArguments(), QString(std::max(c.open - 1, 0), u',')) << c.syntax;
    }
}

TEST_F(WizardDialogsTest, ArgumentEditorsWriteBackOnlyOnOk)
{
    TfrmFuncArgument dialog;
    dialog.lblSyntax->setText(u("POWER(<Value1>,<Value2>)"));
    dialog.Query = &q;
    // The syntax label is set before start, which opens one row for each of the two names.
    dialog.start(ResultFieldsMode);
    dialog.edtArgument[1]->setText(u("2"));
    {
        DialogScript script;
        // Two entries for the same dialog type are used in the order of the clicks below: row 2
        // first, then row 1.
        script
            .then<TfrmSetExpr>([](TfrmSetExpr &e) {
                EXPECT_EQ(e.GroupBox1->title(), u(" 参数2 "));
                EXPECT_EQ(e.memExpr->toPlainText(), u("2"));
                e.memExpr->setPlainText(u("3"));
                // The editor's text was changed to 3 but rejected, so the row must still read 2
                // afterwards.
                return int(QDialog::Rejected);
            })
            .then<TfrmSetExpr>([](TfrmSetExpr &e) {
                e.memExpr->setPlainText(u("[查询结果.金额_合计]"));
                return int(QDialog::Accepted);
            });
        dialog.sbArgument[1]->click();
        EXPECT_EQ(dialog.edtArgument[1]->text(), u("2"));
        dialog.sbArgument[0]->click();
    }
    // The accepted text of row 1 and the untouched 2 of row 2 are joined by a comma.
    EXPECT_EQ(dialog.BuildArguments(), u("[查询结果.金额_合计],2"));
}

// ---- the CASE builder ----

TEST_F(WizardDialogsTest, CaseBuilderRefusesEmptyPartsInOrder)
{
    struct Case
    {
        const char *when;
        const char *other;
        int pairs;
        const char *message;
    };
    // Each row gets one check further than the row before. The first has all three parts missing
    // and reports only When; a single blank counts as empty.
    const Case cases[] = {
        { " ", "", 0, "When参数不能为空" },
        { "x", " ", 0, "其他值返回参数不能为空" },
        { "x", "c", 0, "条件取值表不能为空" },
        { "x", "c", 1, nullptr },
    };
    for (const Case &c : cases) {
        TfrmCaseFunc builder;
        builder.start(q, ViewFieldsMode);
        builder.edtWhen->setText(u(c.when));
        builder.edtOther->setText(u(c.other));
        for (int i = 0; i < c.pairs; ++i)
            builder.ListBox1->addItem(u("1 >> a"));
        answerer.clear();
        // An answer is queued only where a message is due; the last case expects no call at all.
        if (c.message)
            answerer.answerButton(platform::IDOK);
        // Starts from Rejected, so an Accepted result must come from the OK handler.
        builder.setResult(QDialog::Rejected);
        builder.btnOKClick();
        if (c.message) {
            ASSERT_EQ(answerer.calls().size(), 1) << c.message;
            EXPECT_EQ(answerer.calls()[0].text, u(c.message));
            EXPECT_EQ(answerer.calls()[0].caption, u("系统信息"));
            EXPECT_EQ(answerer.calls()[0].flags, platform::MB_OK | platform::MB_ICONINFORMATION);
            EXPECT_EQ(builder.result(), int(QDialog::Rejected));
        } else {
            EXPECT_TRUE(answerer.calls().isEmpty());
            EXPECT_EQ(builder.result(), int(QDialog::Accepted));
        }
    }
}

TEST_F(WizardDialogsTest, CaseBuilderAddsEditsAndDeletesPairs)
{
    TfrmCaseFunc builder;
    builder.start(q, ViewFieldsMode);
    // Builds a callback that fills in one pair and presses OK through the real handler, returning
    // whatever result that sets.
    auto addPair = [](const char *value, const char *result) {
        return [=](TfrmCaseFuncItem &item) {
            // Adding must start with blank fields, even right after another pair was entered.
            EXPECT_TRUE(item.edtCase->text().isEmpty());
            item.edtCase->setText(u(value));
            item.edtThen->setText(u(result));
            item.btnOKClick();
            return item.result();
        };
    };
    {
        DialogScript script;
        script.then<TfrmCaseFuncItem>(addPair("1", "'一'"))
            .then<TfrmCaseFuncItem>(addPair("2", "'二'"))
            .then<TfrmCaseFuncItem>(addPair("3", "'三'"))
            .cancel<TfrmCaseFuncItem>();
        // Four clicks for three pairs: the last dialog is cancelled and must add no row.
        for (int i = 0; i < 4; ++i)
            builder.sbAdd->click();
    }
    ASSERT_EQ(builder.ListBox1->count(), 3);
    // A newly added pair becomes the current row.
    EXPECT_EQ(builder.ListBox1->currentRow(), 2);
    EXPECT_EQ(builder.ListBox1->item(1)->text(), u("2 >> '二'"));

    builder.ListBox1->setCurrentRow(1);
    {
        DialogScript script;
        script.then<TfrmCaseFuncItem>([](TfrmCaseFuncItem &item) {
            // Editing splits the row "2 >> '二'" back into its value and its result.
            EXPECT_EQ(item.edtCase->text(), u("2"));
            EXPECT_EQ(item.edtThen->text(), u("'二'"));
            item.edtThen->setText(u("'两'"));
            return int(QDialog::Accepted);
        });
        builder.sbEdit->click();
    }
    EXPECT_EQ(builder.ListBox1->item(1)->text(), u("2 >> '两'"));

    // Deleting the middle of three rows keeps the index, so the pair that moved up becomes
    // current. Deleting that last row then moves the selection back to row 0.
    builder.sbDelete->click();
    EXPECT_EQ(builder.ListBox1->currentRow(), 1);
    EXPECT_EQ(builder.ListBox1->currentItem()->text(), u("3 >> '三'"));
    builder.sbDelete->click();
    EXPECT_EQ(builder.ListBox1->currentRow(), 0);
    ASSERT_EQ(builder.ListBox1->count(), 1);

    builder.edtWhen->setText(u("[商品.编码]"));
    builder.edtOther->setText(u("'其他'"));
    // The one remaining row "1 >> '一'" becomes "When 1 then '一'". The blanks are part of the
    // expected text: two after CASE, two after the expression and two after else.
    EXPECT_EQ(builder.BuildCaseText(), u(" CASE  [商品.编码]  When 1 then '一' else  '其他' end "));
}

TEST_F(WizardDialogsTest, CaseChosenInTheCatalogueGivesTheBuildersText)
{
    DialogScript script;
    // CASE is handled apart from the other functions: the builder follows the catalogue instead of
    // the argument dialog.
    script.then<TfrmInsertSQLFunc>([](TfrmInsertSQLFunc &c) { return choose(c, u("CASE")); })
        .then<TfrmCaseFunc>([](TfrmCaseFunc &b) {
            b.edtWhen->setText(u("x"));
            b.ListBox1->addItem(u("1 >> a"));
            b.ListBox1->addItem(u("2 >> b"));
            b.edtOther->setText(u("c"));
            return int(QDialog::Accepted);
        });
    // The pairs appear in list order, and the hook returns the builder's text with its leading and
    // trailing blanks.
    EXPECT_EQ(pickRowFunction(q), u(" CASE  x  When 1 then a When 2 then b else  c end "));
}

TEST_F(WizardDialogsTest, PairDialogRefusesBlanksAndWritesBackOnlyOnOk)
{
    // The check gives the message to show, or an empty string when both parts are filled. Blanks
    // count as empty.
    EXPECT_EQ(casePairMessage(u(" "), u("a")), u("条件值不能为空!"));
    EXPECT_EQ(casePairMessage(u("1"), u("  ")), u("返回值不能为空!"));
    EXPECT_TRUE(casePairMessage(u("1"), u("a")).isEmpty());

    TfrmCaseFuncItem item;
    QString value = u("v"), result = u("r");
    {
        DialogScript script;
        script.then<TfrmCaseFuncItem>([this](TfrmCaseFuncItem &i) {
            i.edtThen->setText(u(" "));
            // Queued before the click, because the message box comes up inside the OK handler.
            answerer.answerButton(platform::IDOK);
            i.btnOKClick();
            // The handler refused the blank result, so the dialog's result is still Rejected and
            // is passed on as such.
            return i.result();
        });
        EXPECT_EQ(item.EditItem(q, ViewFieldsMode, value, result), int(QDialog::Rejected));
    }
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, u("返回值不能为空!"));
    EXPECT_EQ(value, u("v"));
    EXPECT_EQ(result, u("r"));
    {
        DialogScript script;
        script.then<TfrmCaseFuncItem>([](TfrmCaseFuncItem &i) {
            // Opens the expression editor for the condition value. The click returns only after
            // the second script entry has run, so the field is already filled when this callback
            // accepts.
            i.SpeedButton4->click();
            return int(QDialog::Accepted);
        });
        script.then<TfrmSetExpr>([](TfrmSetExpr &e) {
            EXPECT_EQ(e.GroupBox1->title(), u(" 条件值 "));
            e.memExpr->setPlainText(u("[查询结果.商品名称]"));
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(item.EditItem(q, ResultFieldsMode, value, result), int(QDialog::Accepted));
    }
    EXPECT_EQ(value, u("[查询结果.商品名称]"));
    // The same dialog object was left with a blank result field by the refused run. Getting "r"
    // back shows that EditItem loads both fields afresh from its arguments.
    EXPECT_EQ(result, u("r"));
}

} // namespace
