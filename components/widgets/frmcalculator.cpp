/*
 * A pop-up keypad that passes its button clicks to a CalculatorEngine, which reads and writes the
 * owner edit through OwnerTarget. DropDown closes the calculator still open, makes a new one,
 * gives it the owner and the starting value, and shows it; being shown registers it as the active
 * one. After each key but "=" the panel's colour is set from the engine's error state, while "="
 * finishes the sum and closes the window, which also frees it.
 */
#include "components/widgets/frmcalculator.h"

#include "components/widgets/support/keyinput.h"
#include "components/widgets/support/popupwindow.h"
#include "platform/text/conversion.h"

#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

namespace widgets {

namespace {

// A QPointer turns null by itself when the form is deleted, so active() does not return a dead
// form.
QPointer<TfrmCalculator> &activeCalculator()
{
    static QPointer<TfrmCalculator> calculator;
    return calculator;
}

} // namespace

// Connects the engine to the owner edit. It looks up the form's m_owner at each call, so it can be
// built before setOwnerEdit has run, and once the edit is destroyed it reads as empty text and
// ignores writes.
class TfrmCalculator::OwnerTarget : public CalculatorTarget
{
public:
    explicit OwnerTarget(TfrmCalculator &form)
        : m_form(form)
    {
    }

    QString text() const override { return m_form.m_owner ? m_form.m_owner->text() : QString(); }
    // A result replaces the owner's text as an edit would, not as QLineEdit::setText does
    // (silently): whoever keeps the edited text (a grid's pending cell text) must keep what
    // the owner shows.
    void setText(const QString &text) override
    {
        if (!m_form.m_owner)
            return;
        // insert replaces the selection; without selectAll the result would land at the cursor
        // inside the old text.
        m_form.m_owner->selectAll();
        m_form.m_owner->insert(text);
    }
    void typeChar(QChar ch) override
    {
        // The widgets:: prefix is needed because the member of the same name hides the free
        // function.
        if (m_form.m_owner)
            widgets::typeChar(m_form.m_owner, ch);
    }

private:
    TfrmCalculator &m_form;
};

TfrmCalculator::TfrmCalculator(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_target(std::make_unique<OwnerTarget>(*this))
    , m_engine(std::make_unique<CalculatorEngine>(*m_target))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("计算器"));
    QFont f(QStringLiteral("宋体"));
    f.setFamilies({ QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC") });
    f.setPointSize(9);
    setFont(f);
    setFixedSize(223, 143);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("pnlCalculator"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setAutoFillBackground(true);
    m_panel->setGeometry(rect());

    // The button is the connection's context object. The handlers capture the form, and the
    // buttons are descendants of it, so they do not outlive it.
    auto connectTo
        = [](QToolButton *b, auto handler) { QObject::connect(b, &QToolButton::clicked, b, handler); };
    // Both blocks end at the same right edge: the third wide key covers 148 to 215, and the last
    // small column starts at 8 + 4 * 42 = 176 and is 39 wide, so it also ends at 215. The bottom
    // row starts at 34 + 3 * 26 = 112 and ends at 136, inside the height of 143.
    const int top = 6, wide = 67, cell = 39, height = 24, left = 8;
    connectTo(
        addButton(QStringLiteral("spbBack"), QStringLiteral("<-"), QRect(left, top, wide, height), false),
        [this] { spbBackClick(); });
    connectTo(
        addButton(QStringLiteral("spbCE"), QStringLiteral("CE"), QRect(left + 70, top, wide, height), false),
        [this] { spbCEClick(); });
    connectTo(
        addButton(QStringLiteral("spbC"), QStringLiteral("C"), QRect(left + 140, top, wide, height), false),
        [this] { spbCEClick(); });

    // For a digit the tag is its value, for an operator the code passed to operatorKey: 1 to 5 for
    // + - * / %. The other kinds have their own handlers and leave it 0.
    struct Key
    {
        const char *name;
        const char *caption;
        int tag;
        int kind;
    };
    enum { Digit, Operator, Dot, Enter, Negative, Sqrt, Cross };
    // The block below the top row, row by row.
    const Key keys[4][5] = {
        { { "spb7", "7", 7, Digit }, { "spb8", "8", 8, Digit }, { "spb9", "9", 9, Digit },
            { "spbDiv", "/", 4, Operator }, { "spbSqrt", "sqrt", 0, Sqrt } },
        { { "spb4", "4", 4, Digit }, { "spb5", "5", 5, Digit }, { "spb6", "6", 6, Digit },
            { "spbRide", "*", 3, Operator }, { "spbPercent", "%", 5, Operator } },
        { { "spb1", "1", 1, Digit }, { "spb2", "2", 2, Digit }, { "spb3", "3", 3, Digit },
            { "spbDec", "-", 2, Operator }, { "spbCross", "1/x", 0, Cross } },
        { { "spb0", "0", 0, Digit }, { "spbNegative", "+/-", 0, Negative }, { "spbDot", ".", 0, Dot },
            { "spbInc", "+", 1, Operator }, { "spbEnter", "=", 0, Enter } },
    };
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            const Key &k = keys[row][col];
            // The limit of 4 leaves "%", operator 5, blue like the digits; the four basic
            // operators and "=" are red.
            const bool red = (k.kind == Operator && k.tag <= 4) || k.kind == Enter;
            QToolButton *b = addButton(QLatin1String(k.name), QString::fromUtf8(k.caption),
                QRect(left + col * 42, 34 + row * 26, cell, height), red);
            // Copied so that the handlers hold their own value; keys is a local array that is gone
            // when a button is clicked.
            const int tag = k.tag;
            switch (k.kind) {
            case Digit:
                connectTo(b, [this, tag] { NumberButtonClick(tag); });
                break;
            case Operator:
                connectTo(b, [this, tag] { OperatorButtonClick(tag); });
                break;
            case Dot:
                connectTo(b, [this] { spbDotClick(); });
                break;
            case Enter:
                connectTo(b, [this] { spbEnterClick(); });
                break;
            case Negative:
                connectTo(b, [this] { spbNegativeClick(); });
                break;
            case Sqrt:
                connectTo(b, [this] { spbSqrtClick(); });
                break;
            case Cross:
                connectTo(b, [this] { spbCrossClick(); });
                break;
            }
        }
    }
}

TfrmCalculator::~TfrmCalculator() = default;

QToolButton *TfrmCalculator::addButton(
    const QString &name, const QString &caption, const QRect &geometry, bool red)
{
    auto *b = new QToolButton(m_panel);
    b->setObjectName(name);
    b->setText(caption);
    b->setGeometry(geometry);
    // Keys that take no focus leave it where it was when they are clicked.
    b->setFocusPolicy(Qt::NoFocus);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, red ? Qt::red : Qt::blue);
    b->setPalette(pal);
    return b;
}

QToolButton *TfrmCalculator::button(const QString &name) const
{
    return m_panel->findChild<QToolButton *>(name);
}

TfrmCalculator *TfrmCalculator::active()
{
    return activeCalculator().data();
}

TfrmCalculator *TfrmCalculator::DropDown(QLineEdit *owner)
{
    // close() only schedules the deletion, so the old form may still be registered here; the new
    // one takes its place in FormActivate when shown.
    if (TfrmCalculator *previous = activeCalculator())
        previous->close();
    auto *form = new TfrmCalculator(owner ? owner->window() : nullptr);
    form->setOwnerEdit(owner);
    // Text that is not a number, or no owner at all, starts the calculator at 0.
    form->engine().setCurrentValue(owner ? platform::StrToFloatDef(owner->text(), 0.0) : 0.0L);
    if (owner)
        showDropDown(form, owner);
    else
        form->show();
    return form;
}

void TfrmCalculator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormActivate();
}

void TfrmCalculator::FormActivate()
{
    // Showing the same form again must not attach a second PopupCloser.
    if (activeCalculator() == this)
        return;
    activeCalculator() = this;
    new PopupCloser(this);
}

void TfrmCalculator::showErrorState()
{
    // Starts from the form's own palette each time, so the red tint goes away with the first key
    // that clears the error.
    QPalette pal = palette();
    if (m_engine->isError())
        pal.setColor(QPalette::Window, QColor(255, 210, 210));
    m_panel->setPalette(pal);
}

void TfrmCalculator::NumberButtonClick(int tag)
{
    m_engine->number(tag);
    showErrorState();
}

void TfrmCalculator::OperatorButtonClick(int tag)
{
    m_engine->operatorKey(tag);
    showErrorState();
}

void TfrmCalculator::spbDotClick()
{
    m_engine->dot();
    showErrorState();
}

void TfrmCalculator::spbBackClick()
{
    m_engine->back();
    showErrorState();
}

void TfrmCalculator::spbCEClick()
{
    m_engine->clearEntry();
    showErrorState();
}

void TfrmCalculator::spbEnterClick()
{
    m_engine->enter();
    // The value is entered before closing, while the owner can still take the result.
    close();
}

void TfrmCalculator::spbNegativeClick()
{
    m_engine->negative();
    showErrorState();
}

void TfrmCalculator::spbSqrtClick()
{
    m_engine->squareRoot();
    showErrorState();
}

void TfrmCalculator::spbCrossClick()
{
    m_engine->reciprocal();
    showErrorState();
}

} // namespace widgets
