/*
 * Carries a sheet's print settings into a dialog and back. PageSetup creates the dialog, has
 * FormShow load the boxes and runs it modally; the OK handler gathers all boxes into one
 * PageSetupSettings and only then calls writePageSetup, which restores the old values if the sheet
 * throws. Margins change units in marginText and marginFromText. Since the displayed text is less
 * exact than the sheet's value, m_shownMargins keeps both, and an unedited box gives back the
 * original number.
 */
#include "userreport/designer/frmuserreppagesetup.h"

#include "platform/sheet/f1bookproxy.h"
#include "platform/ui/application.h"
#include "platform/ui/formhelpers.h"
#include "platform/ui/messagebox.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/sheetformatrules.h"
#include "userreport/viewer/truncatefloat.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

namespace userreport {

namespace {

constexpr double CentimetresPerInch = 2.54;

// Stops at the first setter that throws and leaves the earlier ones written; writePageSetup undoes
// them by calling this again with the old values. A new field in PageSetupSettings needs a line
// both here and in readPageSetup.
void applyPageSetup(platform::TF1Book &book, const PageSetupSettings &s)
{
    book.SetPrintGridLines(s.gridLines);
    book.SetPrintNoColor(s.noColor);
    book.SetPrintRowHeading(s.rowHeading);
    book.SetPrintColHeading(s.colHeading);
    book.SetPrintLeftToRight(s.leftToRight);
    book.SetPrintHCenter(s.hCenter);
    book.SetPrintVCenter(s.vCenter);
    book.SetPrintScaleFitToPage(s.fitToPage);
    book.SetPrintScale(s.scale);
    book.SetPrintLeftMargin(s.leftMargin);
    book.SetPrintRightMargin(s.rightMargin);
    book.SetPrintTopMargin(s.topMargin);
    book.SetPrintBottomMargin(s.bottomMargin);
}

std::optional<double> numberFromText(const QString &text, const QLocale &locale)
{
    // "1,5" must not be read as 15 where "," groups thousands.
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = l.toDouble(text.trimmed(), &ok);
    // Texts such as "inf" or "nan" can pass as numbers, so ok alone is not enough. An empty box
    // fails on ok.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// Has to fill every field: writePageSetup relies on this result both to detect a change and to
// roll back.
PageSetupSettings readPageSetup(const platform::TF1Book &book)
{
    PageSetupSettings s;
    s.gridLines = book.PrintGridLines();
    s.noColor = book.PrintNoColor();
    s.rowHeading = book.PrintRowHeading();
    s.colHeading = book.PrintColHeading();
    s.leftToRight = book.PrintLeftToRight();
    s.hCenter = book.PrintHCenter();
    s.vCenter = book.PrintVCenter();
    s.fitToPage = book.PrintScaleFitToPage();
    s.scale = book.PrintScale();
    s.leftMargin = book.PrintLeftMargin();
    s.rightMargin = book.PrintRightMargin();
    s.topMargin = book.PrintTopMargin();
    s.bottomMargin = book.PrintBottomMargin();
    return s;
}

void writePageSetup(platform::TF1Book &book, const PageSetupSettings &settings)
{
    // One snapshot serves two purposes, the comparison and the rollback. Margins are compared as
    // exact doubles, which works for unedited boxes because the OK handler reuses the sheet's own
    // values for them.
    const PageSetupSettings before = readPageSetup(book);
    if (settings == before)
        return;
    try {
        applyPageSetup(book, settings);
    } catch (...) {
        applyPageSetup(book, before);
        // Rethrows the setter's error after the rollback, so the OK handler does not reach
        // accept().
        throw;
    }
}

std::optional<int> scaleFromText(const QString &text, const QLocale &locale)
{
    const std::optional<double> v = numberFromText(text, locale);
    if (!v)
        return std::nullopt;
    // The fraction goes before the range check: 400.9 becomes 400 and passes, 9.9 becomes 9 and is
    // refused. The check is made on the double, so a huge number never reaches the conversion to
    // int, where it would overflow.
    const double whole = std::trunc(*v);
    if (whole < MinPrintScale || whole > MaxPrintScale)
        return std::nullopt;
    return int(whole);
}

std::optional<double> marginFromText(const QString &text, const QLocale &locale)
{
    const std::optional<double> cm = numberFromText(text, locale);
    if (!cm)
        return std::nullopt;
    const double inches = *cm / CentimetresPerInch;
    // The limits are tested in inches and both ends count as valid: 50.8 cm gives 20 inches and
    // passes, 51 cm gives about 20.08 and is refused.
    if (!(inches >= 0 && inches <= MaxMarginInches))
        return std::nullopt;
    return inches;
}

QString marginText(double inches, const QLocale &locale)
{
    QLocale l = locale;
    // numberFromText rejects group separators, so the text put in a box must not contain any.
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    // Format 'g' drops trailing zeros, and 15 digits hide binary noise: 1 inch shows as 2.54, and
    // 1.8999999999999999 would show as 1.9.
    return l.toString(TruncateFloat(inches * CentimetresPerInch), 'g', 15);
}

QString pageSetupBoxMessage(PageSetupBox box)
{
    if (box == PageSetupBox::Scale)
        return QStringLiteral("打印比例必须在 %1 到 %2 之间").arg(MinPrintScale).arg(MaxPrintScale);
    // Indexed by the distance from Left, so the order must follow the enum: Bottom gives 3, 下边距.
    // Scale has already returned above; it would give -1. The limit in the message comes out as 20
    // * 2.54 = 50.8.
    static const char16_t *const names[] = { u"左边距", u"右边距", u"上边距", u"下边距" };
    return QStringLiteral("%1必须在 0 到 %2 厘米之间")
        .arg(QString::fromUtf16(names[int(box) - int(PageSetupBox::Left)]))
        .arg(MaxMarginInches * CentimetresPerInch);
}

// Only builds the controls and keeps the sheet pointer. The sheet's values arrive with FormShow,
// which has to be called before the dialog is run.
TfrmUserRepPageSetup::TfrmUserRepPageSetup(QWidget *owner, platform::TF1Book *book, const QLocale &locale)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_book(book)
    , m_locale(locale)
{
    setWindowTitle(QStringLiteral("页面设置"));
    setFixedSize(428, 255);

    GroupBox1 = new QGroupBox(QStringLiteral("边框"), this);
    auto *margins = new QGridLayout(GroupBox1);
    margins->setVerticalSpacing(4);
    // The edit is taken as a reference to the member pointer, so each call sets one of Edit2 to
    // Edit5.
    auto marginRow = [&](int row, const QString &label, QLineEdit *&edit) {
        margins->addWidget(new QLabel(label, GroupBox1), row, 0);
        edit = new QLineEdit(GroupBox1);
        edit->setFixedWidth(64);
        margins->addWidget(edit, row, 1);
        margins->addWidget(new QLabel(QStringLiteral("厘米"), GroupBox1), row, 2);
    };
    marginRow(0, QStringLiteral("左边距："), Edit2);
    marginRow(1, QStringLiteral("右边距："), Edit3);
    marginRow(2, QStringLiteral("上边距："), Edit4);
    marginRow(3, QStringLiteral("下边距："), Edit5);
    margins->setColumnStretch(3, 1);

    GroupBox5 = new QGroupBox(QStringLiteral("比例"), this);
    auto *scale = new QGridLayout(GroupBox5);
    // Radio buttons exclude each other among siblings of one parent, so this pair in GroupBox5 and
    // the page-order pair in GroupBox3 switch independently.
    RadioButton3 = new QRadioButton(QStringLiteral("自适应纸张大小"), GroupBox5);
    RadioButton4 = new QRadioButton(QStringLiteral("打印比例"), GroupBox5);
    RadioButton4->setChecked(true);
    Edit1 = new QLineEdit(QStringLiteral("100"), GroupBox5);
    Edit1->setFixedWidth(64);
    scale->addWidget(RadioButton3, 0, 0, 1, 3);
    scale->addWidget(RadioButton4, 1, 0);
    scale->addWidget(Edit1, 1, 1);
    scale->addWidget(new QLabel(QStringLiteral("%"), GroupBox5), 1, 2);
    scale->setColumnStretch(3, 1);

    GroupBox2 = new QGroupBox(QStringLiteral("打印选择"), this);
    auto *options = new QGridLayout(GroupBox2);
    CheckBox1 = new QCheckBox(QStringLiteral("网格线"), GroupBox2);
    CheckBox2 = new QCheckBox(QStringLiteral("黑白"), GroupBox2);
    CheckBox3 = new QCheckBox(QStringLiteral("行号"), GroupBox2);
    CheckBox4 = new QCheckBox(QStringLiteral("列标"), GroupBox2);
    options->addWidget(CheckBox1, 0, 0);
    options->addWidget(CheckBox2, 0, 1);
    options->addWidget(CheckBox3, 1, 0);
    options->addWidget(CheckBox4, 1, 1);

    GroupBox3 = new QGroupBox(QStringLiteral("页顺序"), this);
    auto *order = new QVBoxLayout(GroupBox3);
    RadioButton1 = new QRadioButton(QStringLiteral("从上到下"), GroupBox3);
    RadioButton2 = new QRadioButton(QStringLiteral("从左到右"), GroupBox3);
    order->addWidget(RadioButton1);
    order->addWidget(RadioButton2);

    GroupBox4 = new QGroupBox(QStringLiteral("置中"), this);
    auto *centre = new QVBoxLayout(GroupBox4);
    CheckBox5 = new QCheckBox(QStringLiteral("横向置中"), GroupBox4);
    CheckBox6 = new QCheckBox(QStringLiteral("列向置中"), GroupBox4);
    centre->addWidget(CheckBox5);
    centre->addWidget(CheckBox6);

    BitBtn1 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setDefault(true);

    auto *left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox5);
    auto *orderAndCentre = new QHBoxLayout;
    orderAndCentre->addWidget(GroupBox3);
    orderAndCentre->addWidget(GroupBox4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox2);
    right->addLayout(orderAndCentre);
    right->addStretch();
    right->addLayout(buttons);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(8, 6, 8, 8);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // clicked comes from the user's click and not from setChecked, which is why FormShow sets the
    // state of Edit1 itself.
    connect(RadioButton3, &QRadioButton::clicked, this, &TfrmUserRepPageSetup::RadioButton3Click);
    connect(RadioButton4, &QRadioButton::clicked, this, &TfrmUserRepPageSetup::RadioButton4Click);
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmUserRepPageSetup::PageSetup(platform::TF1Book *book, QWidget *owner)
{
    // Done before the dialog opens, so it does not depend on how the dialog is closed.
    ClearHeaderFooter(*book);
    TfrmUserRepPageSetup dialog(owner, book);
    // Called explicitly because showEvent only centres the window and loads nothing.
    dialog.FormShow();
    return runModal(dialog);
}

int TfrmUserRepPageSetup::PageSetup(platform::TF1BookProxy *sheet, QWidget *owner)
{
    return PageSetup(sheet->book(), owner);
}

void TfrmUserRepPageSetup::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; skipping them keeps the window where the user moved it.
    if (!event->spontaneous())
        platform::centerOnScreen(this);
    QDialog::showEvent(event);
}

void TfrmUserRepPageSetup::FormShow()
{
    const PageSetupSettings s = readPageSetup(*m_book);
    CheckBox1->setChecked(s.gridLines);
    CheckBox2->setChecked(s.noColor);
    CheckBox3->setChecked(s.rowHeading);
    CheckBox4->setChecked(s.colHeading);
    // "从左到右" is the sheet's left-to-right order (across, then down); one of
    // the two is always chosen.
    RadioButton2->setChecked(s.leftToRight);
    // The checked button of an exclusive pair cannot be cleared with setChecked(false); it is
    // checking its partner that switches. Both are therefore set, here and for the scale pair
    // below.
    RadioButton1->setChecked(!s.leftToRight);
    CheckBox5->setChecked(s.hCenter);
    CheckBox6->setChecked(s.vCenter);
    RadioButton3->setChecked(s.fitToPage);
    RadioButton4->setChecked(!s.fitToPage);
    Edit1->setEnabled(!s.fitToPage);
    Edit1->setText(QString::number(s.scale));
    // Same order as PageSetupBox from Left on, since the loop turns the index into a box: 2 is Top
    // and fills Edit4.
    const double inches[] = { s.leftMargin, s.rightMargin, s.topMargin, s.bottomMargin };
    for (int i = 0; i < 4; ++i) {
        // Text and exact inches are stored together so that the OK handler can tell whether the
        // box was edited.
        const ShownMargin shown { marginText(inches[i], m_locale), inches[i] };
        boxEdit(PageSetupBox(int(PageSetupBox::Left) + i))->setText(shown.text);
        m_shownMargins[size_t(i)] = shown;
    }
}

QLineEdit *TfrmUserRepPageSetup::boxEdit(PageSetupBox box) const
{
    switch (box) {
    case PageSetupBox::Scale:
        return Edit1;
    case PageSetupBox::Left:
        return Edit2;
    case PageSetupBox::Right:
        return Edit3;
    case PageSetupBox::Top:
        return Edit4;
    case PageSetupBox::Bottom:
        return Edit5;
    }
    // Reached only by a value outside the enumerators.
    return Edit1;
}

// Gathers everything in a local s and returns at the first bad box, so the sheet is not written
// until all boxes have passed.
void TfrmUserRepPageSetup::BitBtn1Click()
{
    // Selecting the whole text lets the user type a replacement at once.
    auto refuse = [this](PageSetupBox box) {
        platform::MessageBox(pageSetupBoxMessage(box), QStringLiteral("提示"), platform::MB_OK | platform::MB_ICONWARNING);
        QLineEdit *edit = boxEdit(box);
        edit->setFocus();
        edit->selectAll();
    };

    PageSetupSettings s;
    s.gridLines = CheckBox1->isChecked();
    s.noColor = CheckBox2->isChecked();
    s.rowHeading = CheckBox3->isChecked();
    s.colHeading = CheckBox4->isChecked();
    s.leftToRight = RadioButton2->isChecked();
    s.hCenter = CheckBox5->isChecked();
    s.vCenter = CheckBox6->isChecked();
    s.fitToPage = RadioButton3->isChecked();

    const std::optional<int> scale = scaleFromText(Edit1->text(), m_locale);
    // A valid scale is taken even from the greyed box: 80 typed before switching to fit to page is
    // still stored. A bad text is refused only while the box can be edited.
    if (scale) {
        s.scale = *scale;
    } else if (Edit1->isEnabled()) {
        refuse(PageSetupBox::Scale);
        return;
    } else {
        // Fit to page: the greyed box cannot be mended, so its scale stays.
        s.scale = m_book->PrintScale();
    }

    // Each box is paired with the address of its field in s. The order decides which of several
    // bad margins is reported first.
    const std::pair<PageSetupBox, double *> margins[] = { { PageSetupBox::Left, &s.leftMargin },
        { PageSetupBox::Right, &s.rightMargin }, { PageSetupBox::Top, &s.topMargin },
        { PageSetupBox::Bottom, &s.bottomMargin } };
    for (const auto &[box, target] : margins) {
        const std::optional<ShownMargin> &shown = m_shownMargins[size_t(int(box) - int(PageSetupBox::Left))];
        const QString text = boxEdit(box)->text();
        // A text equal to the shown one gives back the stored inches without parsing or a range
        // check. For example, 0.75 inch is 1.905 cm, which two decimals cannot hold; reading back
        // 1.9 would give about 0.748 and mark an untouched sheet as changed.
        const std::optional<double> inches
            = shown && text == shown->text ? std::optional<double>(shown->inches) : marginFromText(text, m_locale);
        if (!inches) {
            refuse(box);
            return;
        }
        *target = *inches;
    }

    // Unchanged settings write nothing, yet the dialog still closes with OK. If the sheet throws,
    // accept() is skipped.
    writePageSetup(*m_book, s);
    accept();
}

void TfrmUserRepPageSetup::RadioButton3Click()
{
    // Both click handlers and FormShow keep one rule: the scale box is enabled exactly when
    // RadioButton4 is the chosen one.
    Edit1->setEnabled(!RadioButton3->isChecked());
}

void TfrmUserRepPageSetup::RadioButton4Click()
{
    Edit1->setEnabled(RadioButton4->isChecked());
}

} // namespace userreport
