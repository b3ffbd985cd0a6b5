/*
 * Builds the number-format tool bar, its four sample popups and the dialog action, then turns
 * their signals into new format codes for the book. The thousands and decimal commands pass the
 * current code through the text rules, while samples and the dialog supply a finished code. All of
 * these end in setFormat, the one place here that writes to the book. The button and popup arrays
 * are indexed by the SamplePopup value, so the enum, the info table and the arrays have to stay in
 * step. The book is only borrowed and must outlive this object.
 */
#include "userreport/designer/numberformatcommands.h"

#include "platform/sheet/f1bookproxy.h"
#include "platform/ui/application.h"
#include "userreport/designer/datetimeroom.h"
#include "userreport/designer/numberformatdialog.h"
#include "userreport/designer/numberformatpopup.h"
#include "userreport/viewer/modalrun.h"

#include <QAction>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

namespace userreport {

namespace {

// The fixed data of one drop-down button and its menu. The strings are UTF-8 bytes, which is why
// hint and glyph go through fromUtf8, while the object names are plain Latin-1.
struct PopupInfo
{
    SamplePopup popup;
    const char *button;
    const char *hint;
    const char *glyph;
    const char *menu;
    // Object names of the menu rows. Their number fixes how many rows the menu has, so it must
    // equal the number of samples numberFormatSamples returns for the same popup, for example ten
    // for Currency.
    QStringList items;
};

const PopupInfo &popupInfo(SamplePopup popup)
{
    // The lookup is by position, so the entries must stand in the order of the SamplePopup
    // enumerators. An entry out of place would give a button another popup's names and glyph.
    static const PopupInfo info[] = {
        { SamplePopup::Number, "ToolbarButton973", "数字型设置", "0.0", "PopupMenuEx5",
            { "MenuItem19", "MenuItem20", "N311", "N48", "N512" } },
        { SamplePopup::Currency, "ToolbarButton972", "金额型设置", "\xef\xbf\xa5", "PopupMenuEx6",
            { "MenuItem21", "MenuItem22", "MenuItem23", "MenuItem24", "MenuItem25", "N611", "N73", "N83", "N93",
                "N102" } },
        { SamplePopup::Percent, "ToolbarButton9712", "百分比型设置", "%", "PopupMenuEx1", { "N110", "N210" } },
        { SamplePopup::Fraction, "ToolbarButton9714", "分数型设置", "\xc2\xbd", "PopupMenuEx7",
            { "MenuItem26", "MenuItem27" } },
    };
    return info[int(popup)];
}

constexpr SamplePopup AllPopups[] = { SamplePopup::Number, SamplePopup::Currency, SamplePopup::Percent,
    SamplePopup::Fraction };

// The buttons' pictures: the text they stand for, drawn small, with an arrow
// on the buttons that drop a popup down.
QIcon numberGlyph(const QString &text, bool dropDown)
{
    // The extra four pixels hold the arrow. The text stays centred in the first 18 columns either
    // way, and the arrow covers columns 17 to 21.
    QPixmap pixmap(dropDown ? 22 : 18, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font = p.font();
    // Three characters such as "+.0" need the smaller font to fit in 18 pixels, while "%" or ","
    // can use the larger one.
    font.setPixelSize(text.size() > 2 ? 10 : 13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 18, 16), Qt::AlignCenter, text);
    if (dropDown) {
        const QPoint arrow[] = { QPoint(17, 7), QPoint(21, 7), QPoint(19, 10) };
        p.setBrush(Qt::black);
        p.drawPolygon(arrow, 3);
    }
    return QIcon(pixmap);
}

} // namespace

NumberFormatCommands::NumberFormatCommands(QWidget *window, platform::TF1Book *book, SheetWindow which)
    : QObject(window)
    , m_window(window)
    , m_book(book)
{
    // The window kind changes only object names and one tool tip. The commands themselves behave
    // the same in both windows.
    const bool viewer = which == SheetWindow::Viewer;
    m_toolBar = new QToolBar(QStringLiteral("格式"), window);
    m_toolBar->setObjectName(viewer ? QStringLiteral("tlbNumberFormat") : QStringLiteral("Toolbar972"));
    m_thousands = addButton(QStringLiteral("ToolbarButton9730"),
        viewer ? QStringLiteral("金额型") : QStringLiteral("数字千位分隔"), QStringLiteral(","));
    m_more = addButton(QStringLiteral("ToolbarButton9729"), QStringLiteral("增加0"), QStringLiteral("+.0"));
    m_fewer = addButton(QStringLiteral("ToolbarButton9725"), QStringLiteral("减小0"), QStringLiteral("-.0"));
    connect(m_thousands, &QToolButton::clicked, this, platform::guarded([this] { toggleThousands(); }));
    connect(m_more, &QToolButton::clicked, this, platform::guarded([this] { addDecimal(); }));
    connect(m_fewer, &QToolButton::clicked, this, platform::guarded([this] { removeDecimal(); }));

    // Runs once for each enumerator and so fills all four slots of m_dropDowns and m_popups, which
    // have no other initialisation.
    for (SamplePopup popup : AllPopups) {
        const PopupInfo &info = popupInfo(popup);
        QToolButton *button = addButton(QString::fromLatin1(info.button), QString::fromUtf8(info.hint), QString());
        button->setIcon(numberGlyph(QString::fromUtf8(info.glyph), true));
        m_dropDowns[int(popup)] = button;
        // The popup gets a function instead of a finished list, so the currency symbol is looked
        // up again on every call.
        auto *menu = new NumberFormatPopup(
            [popup] { return numberFormatSamples(popup, currencySymbol()); }, info.items, window);
        menu->setObjectName(QString::fromLatin1(info.menu));
        m_popups[int(popup)] = menu;
        // The enumerator is captured by value because the connections outlive the loop variable.
        connect(button, &QToolButton::clicked, this, [this, popup] { dropDown(popup); });
        connect(menu, &NumberFormatPopup::rowChosen, this,
            platform::guarded([this, popup](int row) { chooseSample(popup, row); }));
    }

    m_cellFormat = new QAction(QStringLiteral("单元格数字格式"), window);
    m_cellFormat->setObjectName(viewer ? QStringLiteral("N3") : QStringLiteral("mnuFormatCellFormat"));
    connect(m_cellFormat, &QAction::triggered, this, platform::guarded([this] { cellNumberFormat(); }));

    // For any other kind of widget the tool bar is still a child of the window, but it is left
    // unplaced.
    if (auto *main = qobject_cast<QMainWindow *>(window))
        main->addToolBar(Qt::TopToolBarArea, m_toolBar);
}

// The new object is a child of the window, so the caller may ignore the returned pointer and must
// not delete the object while relying on the tool bar.
NumberFormatCommands *NumberFormatCommands::install(QWidget *window, platform::TF1BookProxy *sheet, SheetWindow which)
{
    return new NumberFormatCommands(window, sheet->book(), which);
}

NumberFormatCommands *NumberFormatCommands::install(QWidget *window, platform::TF1Book *book, SheetWindow which)
{
    return new NumberFormatCommands(window, book, which);
}

// The button belongs to the tool bar. An empty glyph leaves the icon unset, which the constructor
// uses for the drop-down buttons because their icon needs the arrow.
QToolButton *NumberFormatCommands::addButton(const QString &name, const QString &hint, const QString &glyph)
{
    auto *button = new QToolButton(m_toolBar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    if (!glyph.isEmpty())
        button->setIcon(numberGlyph(glyph, false));
    m_toolBar->addWidget(button);
    return button;
}

QToolButton *NumberFormatCommands::dropDownButton(SamplePopup popup) const
{
    return m_dropDowns[int(popup)];
}

NumberFormatPopup *NumberFormatCommands::samplePopup(SamplePopup popup) const
{
    return m_popups[int(popup)];
}

// The code is written before the columns are checked, because the room a cell needs depends on the
// format it now has.
void NumberFormatCommands::setFormat(const QString &code)
{
    m_book->SetNumberFormat(code);
    // A date-time that does not fit would show as "###": its column is made to hold it.
    makeRoomForDateTimes(*m_book);
}

void NumberFormatCommands::toggleThousands()
{
    setFormat(thousandsToggled(m_book->NumberFormat()));
}

void NumberFormatCommands::addDecimal()
{
    setFormat(oneDecimalMore(m_book->NumberFormat()));
}

// When the rule returns nothing, the book is not written at all. Repeated calls take "0.00" to
// "0.0", "0." and "0", and the next call does nothing.
void NumberFormatCommands::removeDecimal()
{
    if (const std::optional<QString> code = oneDecimalLess(m_book->NumberFormat()))
        setFormat(*code);
}

void NumberFormatCommands::dropDown(SamplePopup popup)
{
    m_popups[int(popup)]->dropDown(m_dropDowns[int(popup)]);
}

// The list is built again at the moment of choosing, so the code carries the current symbol even
// if it changed while the popup was open. The range check ignores a row that has no sample.
void NumberFormatCommands::chooseSample(SamplePopup popup, int row)
{
    const QList<NumberFormatSample> samples = numberFormatSamples(popup, currencySymbol());
    if (row >= 0 && row < samples.size())
        setFormat(samples.at(row).code);
}

// The dialog lives on the stack and its text is read after it closes, while its widgets still
// exist. Any result other than Accepted leaves the cells as they are.
void NumberFormatCommands::cellNumberFormat()
{
    TfrmNumberFormat dialog(m_window);
    if (runModal(dialog) == QDialog::Accepted)
        setFormat(dialog.formatCode());
}

} // namespace userreport
