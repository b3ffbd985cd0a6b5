#pragma once

// The page setup both report sheets open: print options, page order, centring,
// scale and margins (shown in centimetres, kept by the sheet in inches). Every
// box is read and range-checked before the first setting is written, so a bad
// box keeps the dialog open and the sheet exactly as it was.

#include <QDialog>
#include <QLocale>
#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class TF1Book;
class TF1BookProxy;
}

namespace userreport {

// The print settings the dialog edits, margins in inches.
struct PageSetupSettings
{
    bool gridLines = false;
    bool noColor = false;
    bool rowHeading = false;
    bool colHeading = false;
    bool leftToRight = false;
    bool hCenter = false;
    bool vCenter = false;
    bool fitToPage = false;
    int scale = 100;
    double leftMargin = 0;
    double rightMargin = 0;
    double topMargin = 0;
    double bottomMargin = 0;
    bool operator==(const PageSetupSettings &) const = default;
};

PageSetupSettings readPageSetup(const platform::TF1Book &book);
// Writes all settings or, when the sheet refuses one, none (the earlier ones
// are put back before the error goes on). Settings the sheet has already
// leave it untouched, so it is not marked modified.
void writePageSetup(platform::TF1Book &book, const PageSetupSettings &settings);

// The ranges the sheet accepts.
constexpr int MinPrintScale = 10;
constexpr int MaxPrintScale = 400;
constexpr double MaxMarginInches = 20;

enum class PageSetupBox { Scale, Left, Right, Top, Bottom };

// One box's text as the user typed it, in the regional number format.
// Scale: a number whose fraction is cut off, MinPrintScale..MaxPrintScale.
// Margins: centimetres, 0 up to MaxMarginInches; the result is in inches.
// Empty optional for a text that is no number or out of range.
std::optional<int> scaleFromText(const QString &text, const QLocale &locale);
std::optional<double> marginFromText(const QString &text, const QLocale &locale);
// A margin in inches as its box shows it: centimetres, two decimals.
QString marginText(double inches, const QLocale &locale);
// What the user is told when a box holds no valid value.
QString pageSetupBoxMessage(PageSetupBox box);

class TfrmUserRepPageSetup : public QDialog
{
    Q_OBJECT
public:
    // The sheet is borrowed; it must outlive the dialog. The locale gives the
    // decimal separator of the boxes (the system's by default).
    TfrmUserRepPageSetup(QWidget *owner, platform::TF1Book *book, const QLocale &locale = QLocale());

    // The windows' page setup command in one call: clears the sheet's header
    // and footer, shows the dialog modally (through runModal) and destroys it.
    // Returns the modal result (QDialog::Accepted when the settings were written).
    static int PageSetup(platform::TF1Book *book, QWidget *owner = nullptr);
    static int PageSetup(platform::TF1BookProxy *sheet, QWidget *owner = nullptr);

    // Reads the sheet's settings into the boxes.
    void FormShow();
    // Checks every box and writes the settings, then closes with OK; a bad box
    // is reported, focused and nothing is written.
    void BitBtn1Click();
    void RadioButton3Click();
    void RadioButton4Click();

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6;
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *boxEdit(PageSetupBox box) const;

    // A margin as FormShow put it in its box: a box left as shown keeps the
    // sheet's own value, which two decimals of centimetres would change.
    struct ShownMargin
    {
        QString text;
        double inches = 0;
    };

    platform::TF1Book *m_book;
    QLocale m_locale;
    std::array<std::optional<ShownMargin>, 4> m_shownMargins;
};

} // namespace userreport
