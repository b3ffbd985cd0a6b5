/*
 * Drives the edit controls with synthesized key, input-method and click events, then compares
 * text, focus, button clicks and callback arguments with fixed values. Characters pass through a
 * control's key callbacks, which may change or drop them before they enter the text. The
 * numeric-edit tests also replace the global beep handler and put the old one back afterwards.
 * Widgets are built afresh in each test that needs them, so no test relies on another, but a
 * QApplication must exist first.
 */
#include "components/widgets/support/dialogkey.h"
#include "components/widgets/support/keyinput.h"
#include "components/widgets/support/maskedit.h"
#include "components/widgets/tsbtnedit.h"
#include "components/widgets/tscharedit.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

// A dialog as the register's forms build it: an edit, a second edit, OK (default) and Cancel.
struct DialogFixture
{
    // Declared first because the initialisers below take its address as parent; the dialog owns
    // and deletes the four children, hence the raw pointers.
    QDialog dialog;
    TTSCharEdit *edit = new TTSCharEdit(&dialog);
    // Qt's tab chain follows creation order, so moving the focus on from edit lands here.
    TTSCharEdit *next = new TTSCharEdit(&dialog);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QPushButton *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    int okClicks = 0;
    int cancelClicks = 0;
    QList<int> keysSeen;

    DialogFixture()
    {
        ok->setDefault(true);
        setCancelButton(cancel);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancelClicks; });
        edit->OnKeyPress = [this](QObject *, QChar &key) { keysSeen << key.unicode(); };
        edit->move(0, 0);
        next->move(0, 30);
        ok->move(0, 60);
        cancel->move(80, 60);
        dialog.show();
        // The dialog remembers this as its focus widget even while inactive; the tests ask
        // dialog.focusWidget(), which does not depend on the window being active.
        edit->setFocus();
        QApplication::setActiveWindow(&dialog);
    }
};

struct EnterCase
{
    bool canEnterTab;
    bool focusMoves;
};

class CharEditEnter : public testing::TestWithParam<EnterCase>
{
};

// One Enter must click OK once in both modes; only the move to next depends on the option. The key
// callback still runs, but gets 0 instead of 13, and nothing is typed.
TEST_P(CharEditEnter, EnterClicksDefaultButtonAndReachesOwnHandlingAsZero)
{
    DialogFixture f;
    f.edit->SetCanEnterTab(GetParam().canEnterTab);
    QTest::keyClick(f.edit, Qt::Key_Return);
    EXPECT_EQ(f.okClicks, 1);
    EXPECT_EQ(f.cancelClicks, 0);
    EXPECT_EQ(f.keysSeen, QList<int> { 0 });
    EXPECT_EQ(f.dialog.focusWidget() == f.next, GetParam().focusMoves);
    EXPECT_EQ(f.edit->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CharEditEnter, testing::Values(EnterCase { true, true }, EnterCase { false, false }));

TEST(CharEdit, EscClicksCancelOnceAndReachesOwnHandlingUnchanged)
{
    DialogFixture f;
    int rejected = 0;
    // QDialog rejects itself when an unhandled Esc reaches it. Cancel is wired only to a counter
    // here, so its click alone cannot cause a rejection.
    QObject::connect(&f.dialog, &QDialog::rejected, [&] { ++rejected; });
    QTest::keyClick(f.edit, Qt::Key_Escape);
    EXPECT_EQ(f.cancelClicks, 1);
    EXPECT_EQ(f.keysSeen, QList<int> { 27 });
    // Handed to the form once, never a second time through Qt's own propagation.
    EXPECT_EQ(rejected, 0);
}

TEST(CharEdit, EscWithoutCancelButtonRejectsDialog)
{
    QDialog dialog;
    auto *edit = new TTSCharEdit(&dialog);
    dialog.show();
    edit->setFocus();
    int rejected = 0;
    QObject::connect(&dialog, &QDialog::rejected, [&] { ++rejected; });
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(rejected, 1);
}

// The callback gets the character by reference, and a null QChar drops it. Typing axc turns a into
// b, drops x and keeps c, which gives bc.
TEST(CharEdit, KeyPressHandlerCanSwallowOrReplaceCharacters)
{
    TTSCharEdit edit;
    edit.OnKeyPress = [](QObject *, QChar &key) {
        if (key == QLatin1Char('x'))
            key = QChar();
        else if (key == QLatin1Char('a'))
            key = QLatin1Char('b');
    };
    QTest::keyClicks(&edit, QStringLiteral("axc"));
    EXPECT_EQ(edit.text(), QStringLiteral("bc"));
}

// Setting the key to 0 in OnKeyDown suppresses the character that would follow as well. The
// callback sees 53, the code of 5.
TEST(CharEdit, KeyDownSwallowsByZero)
{
    TTSCharEdit edit;
    int seen = 0;
    edit.OnKeyDown = [&](QObject *, int &key, platform::ShiftState) {
        seen = key;
        key = 0;
    };
    QTest::keyClick(&edit, Qt::Key_5);
    EXPECT_EQ(seen, int('5'));
    EXPECT_EQ(edit.text(), QString());
}

TEST(CharEdit, ShowingTheButtonLaysOutPanelTextAndUnderline)
{
    TTSCharEdit edit;
    edit.resize(121, 21);
    edit.SetShowButton(true);
    // At 121 pixels wide the panel covers x 98 to 116, leaving 4 pixels on the right, and the
    // text's right edge is 121 - 21 = 100.
    EXPECT_EQ(edit.buttonPanel()->x(), 98);
    EXPECT_EQ(edit.buttonPanel()->width(), 19);
    EXPECT_EQ(edit.textRectRight(), edit.width() - 21);
    EXPECT_EQ(edit.underline()->width(), 93);
    // isVisibleTo asks whether the button would show if the edit did; the edit is never shown
    // here, so isVisible would be false either way.
    EXPECT_TRUE(edit.glyphButton()->isVisibleTo(&edit));

    edit.SetShowButton(false);
    EXPECT_EQ(edit.buttonPanel()->width(), 0);
    EXPECT_FALSE(edit.buttonPanel()->isVisibleTo(&edit));
}

TEST(CharEdit, ButtonClickFocusesEditAndRaisesEvent)
{
    QWidget form;
    auto *edit = new TTSCharEdit(&form);
    auto *other = new TTSCharEdit(&form);
    other->move(0, 40);
    form.show();
    QApplication::setActiveWindow(&form);
    // The focus starts on the other edit, otherwise the last check could pass without the click
    // moving anything.
    other->setFocus();
    edit->SetShowButton(true);
    QObject *sender = nullptr;
    edit->OnButtonClick = [&](QObject *s) { sender = s; };
    edit->glyphButton()->click();
    EXPECT_EQ(sender, edit);
    EXPECT_EQ(form.focusWidget(), edit);
}

struct GlyphCase
{
    TGlyphKind kind;
    int asked;
    int kept;
};

class CharEditNumGlyphs : public testing::TestWithParam<GlyphCase>
{
};

// The kind is set before the count, so the count is judged against it: asking for 2 yields 1 for
// an ellipsis or drop-down and 2 for a custom or default glyph.
TEST_P(CharEditNumGlyphs, DrawnSingleImageKindsKeepOne)
{
    TTSCharEdit edit;
    edit.SetShowButton(true);
    edit.SetGlyphKind(GetParam().kind);
    edit.SetNumGlyphs(GetParam().asked);
    EXPECT_EQ(edit.GetNumGlyphs(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Edits, CharEditNumGlyphs,
    testing::Values(GlyphCase { gkEllipsis, 2, 1 }, GlyphCase { gkDropDown, 2, 1 },
        GlyphCase { gkCustom, 2, 2 }, GlyphCase { gkDefault, 2, 2 }));

TEST(CharEdit, SettingGlyphMakesKindCustom)
{
    TTSCharEdit edit;
    QImage glyph(8, 8, QImage::Format_ARGB32);
    glyph.fill(Qt::red);
    edit.SetGlyph(glyph);
    EXPECT_EQ(edit.GlyphKind(), gkCustom);
    EXPECT_TRUE(edit.IsCustomGlyph());
    EXPECT_EQ(edit.GetGlyph(), glyph);
}

TEST(CharEdit, EllipsisGlyphHasThreeDotsSpacedByWidth)
{
    // A 19-pixel button: bitmap 15 wide, gap 3 (limited), dots from x 1, 6 and 11.
    const QImage g = ellipsisGlyph(19);
    ASSERT_EQ(g.size(), QSize(15, 4));
    // Row 1 crosses the dots, and any non-zero alpha counts as drawn. Each dot is 2 pixels wide,
    // so with the gap of 3 they start 5 apart.
    QList<int> darkColumns;
    for (int x = 0; x < g.width(); ++x)
        if (qAlpha(g.pixel(x, 1)) != 0)
            darkColumns << x;
    EXPECT_EQ(darkColumns, (QList<int> { 1, 2, 6, 7, 11, 12 }));
    EXPECT_EQ(qAlpha(g.pixel(1, 0)), 0);
    EXPECT_NE(qAlpha(g.pixel(1, 2)), 0);
}

TEST(BtnNumEdit, TakesDigitsOnlyAndBeepsForTheRest)
{
    int beeps = 0;
    // The handler is global and this one refers to a local counter, so the old one must go back
    // before the test returns. Only EXPECT checks come between, as a failing ASSERT would leave
    // early and skip that.
    const BeepHandler old = setBeepHandler([&] { ++beeps; });
    TTSBtnNumEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("12a.5"));
    EXPECT_EQ(edit.text(), QStringLiteral("125"));
    EXPECT_EQ(beeps, 2);
    // Control characters pass: backspace still edits.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_EQ(beeps, 2);
    setBeepHandler(old);
}

TEST(BtnNumEdit, RefusesCharactersTypedProgrammaticallyToo)
{
    const BeepHandler old = setBeepHandler([] {});
    TTSBtnNumEdit edit;
    for (QChar c : QStringLiteral("7-x中8"))
        typeChar(&edit, c);
    EXPECT_EQ(edit.text(), QStringLiteral("78"));
    setBeepHandler(old);
}

// What an input method sends when the user picks a candidate.
void commitInputMethodText(QWidget *edit, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // sendEvent delivers at once and leaves ownership with the caller, so the event can live on
    // the stack and the text is up to date on return.
    QApplication::sendEvent(edit, &commit);
}

TEST(BtnNumEdit, InputMethodTextPassesTheDigitFilter)
{
    struct Case
    {
        const char *commit;
        const char *text;
        int beeps;
    };
    const Case cases[] = {
        { "中文", "", 2 },
        { "12", "12", 0 },
        { "3.5", "35", 1 },
        // Full-width digits are not the digits 0-9.
        { "１２", "", 2 },
        // A character outside the basic plane beeps once and goes whole.
        { "😀7", "7", 1 },
    };
    for (const Case &c : cases) {
        int beeps = 0;
        // Installed anew for every case because the counter it refers to lives for one pass only.
        const BeepHandler old = setBeepHandler([&] { ++beeps; });
        TTSBtnNumEdit edit;
        edit.show();
        edit.setFocus();
        commitInputMethodText(&edit, QString::fromUtf8(c.commit));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.commit;
        EXPECT_EQ(beeps, c.beeps) << c.commit;
        setBeepHandler(old);
    }
}

TEST(BtnNumEdit, InputMethodCommitKeepsTextAroundTheCaret)
{
    const BeepHandler old = setBeepHandler([] {});
    TTSBtnNumEdit edit;
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("19"));
    // Puts the caret between 1 and 9. The commit drops the ideograph and inserts 8 there, giving
    // 189 with the caret after the 8, at 2.
    edit.setCursorPosition(1);
    // A composition in progress shows nothing in the text; the commit replaces it.
    QInputMethodEvent preedit(QStringLiteral("zhong"), {});
    QApplication::sendEvent(&edit, &preedit);
    commitInputMethodText(&edit, QStringLiteral("中8"));
    EXPECT_EQ(edit.text(), QStringLiteral("189"));
    EXPECT_EQ(edit.cursorPosition(), 2);
    setBeepHandler(old);
}

TEST(BtnEdit, OnKeyPressSeesInputMethodText)
{
    TTSBtnEdit edit;
    QString seen;
    edit.OnKeyPress = [&](QObject *, QChar &key) {
        // Recorded before the replacement below, so seen holds what was committed while the text
        // holds what the callback left.
        seen += key;
        if (key == QChar(u'文'))
            key = QChar(u'字');
    };
    edit.show();
    edit.setFocus();
    commitInputMethodText(&edit, QStringLiteral("中文"));
    EXPECT_EQ(seen, QStringLiteral("中文"));
    EXPECT_EQ(edit.text(), QStringLiteral("中字"));
}

TEST(BtnEdit, EnterMovesToNextControlAndIsSwallowed)
{
    QDialog dialog;
    auto *edit = new TTSBtnEdit(&dialog);
    auto *next = new TTSBtnEdit(&dialog);
    next->move(0, 40);
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), next);
    EXPECT_EQ(accepted, 0);
}

TEST(BtnEdit, GrowsBackToMinimumHeight)
{
    TTSBtnEdit edit;
    edit.show();
    edit.resize(100, 5);
    EXPECT_EQ(edit.height(), edit.GetMinHeight());
    // Keeps the check above meaningful: were the minimum 5, the height would match it without
    // growing.
    EXPECT_GT(edit.GetMinHeight(), 5);
}

TEST(BtnEdit, ButtonClickRaisesEventWithEditAsSender)
{
    TTSBtnEdit edit;
    QObject *sender = nullptr;
    edit.OnButtonClick = [&](QObject *s) { sender = s; };
    edit.button()->speedButton()->click();
    EXPECT_EQ(sender, &edit);
}

TEST(EmbedButton, NeverNarrowerThanFifteen)
{
    TEmbedButton button;
    // A width of 10 is raised to 15 while position and height stay; the inner button fills the
    // result, in the embed button's own coordinates.
    button.SetBounds(3, 4, 10, 18);
    EXPECT_EQ(button.geometry(), QRect(3, 4, 15, 18));
    EXPECT_EQ(button.speedButton()->geometry(), QRect(0, 0, 15, 18));
    button.SetBounds(3, 4, 30, 18);
    EXPECT_EQ(button.width(), 30);
}

struct MaskCase
{
    // Pattern, then 1 or 0 for keeping literals in Text, then the blank character, separated by
    // semicolons.
    const char *mask;
    const char *typed;
    const char *text; // Text: literals only when saved, no blanks
    const char *shown; // EditText
};

class EditMask : public testing::TestWithParam<MaskCase>
{
};

TEST_P(EditMask, OldSyntaxGivesOldTextAndShownText)
{
    MaskEdit edit;
    edit.setEditMask(QString::fromUtf8(GetParam().mask));
    edit.setFocus();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(edit.Text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(edit.EditText(), QString::fromUtf8(GetParam().shown));
}

// The / of a date mask appears as - in the shown text. For >LL-00;1;* and abx12, a and b fill the
// letter places in upper case, x is refused at the digit place, and 12 completes AB-12.
INSTANTIATE_TEST_SUITE_P(Edits, EditMask,
    testing::Values(
        // 0 is a required digit, 9 an optional one; letters are refused in digit places.
        MaskCase { "000;1;_", "1a23", "123", "123" }, MaskCase { "999;0;_", "4", "4", "4__" },
        // Literals are kept in Text only when the mask says so.
        MaskCase { "0000/00/00;1;_", "20240105", "2024-01-05", "2024-01-05" },
        MaskCase { "0000/00/00;0;_", "20240105", "20240105", "2024-01-05" },
        // > upper-cases, L is a required letter (digits refused), a blank character of its own.
        MaskCase { ">LL-00;1;*", "abx12", "AB-12", "AB-12" },
        // An escaped mask character is a literal.
        MaskCase { "\\A00;0;_", "12", "12", "A12" }));

} // namespace

// A password edit keeps the colour the form gives every char edit.
TEST(CharEdit, PasswordEditKeepsItsColour)
{
    QWidget form;
    // Declared after the form, so both edits are destroyed first and leave its child list; the
    // form then never tries to delete stack objects.
    TTSCharEdit plain(&form);
    TTSCharEdit password(&form);
    plain.setGeometry(0, 0, 121, 21);
    password.setGeometry(0, 30, 121, 21);
    // TColor keeps red in the low byte, so this is blue CC, green FF, red FF.
    const TColor colour = 0xCCFFFF; // pale yellow
    plain.SetColor(colour);
    password.SetColor(colour);
    password.setPasswordChar(QLatin1Char('*'));
    password.setText(QStringLiteral("secret"));
    form.resize(200, 80);
    form.show();
    const QImage a = plain.grab().toImage();
    const QImage b = password.grab().toImage();
    const QPoint inside(100, 8);
    EXPECT_EQ(QColor(a.pixel(inside)), colorFromTColor(colour));
    EXPECT_EQ(QColor(b.pixel(inside)), colorFromTColor(colour));
    EXPECT_EQ(password.displayText(), QString(6, QLatin1Char('*')));
}
