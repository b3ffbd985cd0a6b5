/*
 * Fills small in-memory datasets, binds one control of each picker kind to them, and can
 * photograph the drop-downs. The goods and units are the lists to choose from, and the single sale
 * record holds the values that the pickers show. The constructor builds data first and controls
 * second; screenshots() then opens one picker at a time, lets Qt process the events, and has
 * composite() draw the popup over the window.
 */
#include "pickerswindow.h"

#include "components/widgets/pickers/calendarpicker.h"
#include "components/widgets/pickers/doubledbgrid.h"
#include "components/widgets/pickers/exlookupcombox.h"
#include "components/widgets/pickers/lookupcombox.h"
#include "components/widgets/pickers/lookuplabel.h"
#include "components/widgets/pickers/newdbgrid.h"
#include "components/widgets/pickers/newlookupcombox.h"
#include "components/widgets/pickers/treeviewcombox.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <cstdio>

using namespace widgets;

namespace {

// One catalogue row. The members stand in the order in which the goods fields are added, and the
// texts are decoded as UTF-8 when the record is appended.
struct DemoCommodity
{
    int id;
    const char *code;
    const char *name;
    const char *spec;
};

// Names of the demo account book's catalogue.
const DemoCommodity Demo[] = {
    { 1, "20001", "天然矿泉水550ml", "550ml" },
    { 2, "20002", "冰红茶饮料500ml", "500ml" },
    { 3, "20003", "纯牛奶250ml", "250ml" },
    { 4, "20004", "鲜榨风味橙汁1L", "1L" },
    { 5, "20005", "原味酸奶200g", "200g" },
    { 6, "20006", "罐装可乐330ml", "330ml" },
    { 7, "20101", "手撕面包", "400g" },
    { 8, "20102", "苏打饼干400g", "400g" },
    { 9, "20103", "鸡蛋挂面1kg", "1kg" },
    { 10, "20104", "压榨花生油5L", "5L" },
    { 11, "20105", "山西老陈醋500ml", "500ml" },
    { 12, "20106", "水瓶1", "1个" },
    { 13, "20107", "水瓶2", "1个" },
};

QLabel *pickerCaption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Feeds text to a widget one character at a time through sendEvent, which delivers at once, so the
// widget has handled every character when this returns.
void typeInto(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            // The key code is counted from the letter's distance to 'a': 's' is 18 further, which
            // gives Key_S. This fits letters; the character itself travels as the event's text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.toLower().unicode() - 'a'), Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        } else {
            // A character outside ASCII is delivered as text committed by an input method, the way
            // Chinese input reaches a widget.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(w, &commit);
        }
    }
}

} // namespace

// Each source takes the raw pointer of its dataset, so the header must go on declaring the dataset
// first. The units have no source because the list combo is given that dataset directly.
PickersWindow::PickersWindow(QWidget *parent)
    : QWidget(parent)
    , m_goods(std::make_unique<platform::MemDataSet>())
    , m_goodsSource(std::make_unique<platform::DataSource>(m_goods.get()))
    , m_units(std::make_unique<platform::MemDataSet>())
    , m_sale(std::make_unique<platform::MemDataSet>())
    , m_saleSource(std::make_unique<platform::DataSource>(m_sale.get()))
{
    setWindowTitle(QStringLiteral("下拉选择控件"));
    // The fields are added first, then CreateDataSet is called, then the records are appended with
    // their values in field order. A new field needs a value in the same place of every
    // AppendRecord.
    m_goods->addField(QStringLiteral("COMMODITYID"), platform::ftInteger);
    m_goods->addField(QStringLiteral("CODE"), platform::ftString, 10);
    m_goods->addField(QStringLiteral("NAME"), platform::ftString, 30);
    m_goods->addField(QStringLiteral("SPEC"), platform::ftString, 10);
    m_goods->CreateDataSet();
    for (const DemoCommodity &c : Demo)
        m_goods->AppendRecord({ c.id, QString::fromUtf8(c.code), QString::fromUtf8(c.name), QString::fromUtf8(c.spec) });
    // Makes the first commodity the current record before any control is bound to the goods.
    m_goods->First();
    m_units->addField(QStringLiteral("UNITID"), platform::ftInteger);
    m_units->addField(QStringLiteral("UNITNAME"), platform::ftString, 10);
    m_units->CreateDataSet();
    m_units->AppendRecord({ 7, QStringLiteral("盒") });
    m_units->AppendRecord({ 9, QStringLiteral("瓶") });
    m_units->AppendRecord({ 12, QStringLiteral("袋") });
    m_sale->addField(QStringLiteral("COMMODITYID"), platform::ftInteger);
    m_sale->addField(QStringLiteral("BILLDATE"), platform::ftDate);
    m_sale->addField(QStringLiteral("UNITID"), platform::ftInteger);
    m_sale->CreateDataSet();
    // The keys must exist in the lists above for the lookups to find a name: commodity 3 is the
    // 250ml milk and unit 9 is the second unit.
    m_sale->AppendRecord({ 3, QDate(2024, 5, 5), 9 });

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    int row = 0;
    // Puts a caption and its control in the next grid row. The row number grows only in the second
    // call, so both land in the same row. The layout makes them children of this window, which
    // deletes them.
    auto add = [&](const QString &text, QWidget *w) {
        grid->addWidget(pickerCaption(text), row, 0);
        grid->addWidget(w, row++, 1, Qt::AlignLeft);
    };
    // Set-up shared by both lookup combos. The goods source fills the drop-down grid, and the sale
    // source gives the key: its COMMODITYID is matched with the goods' COMMODITYID and the NAME
    // found there is displayed.
    auto bindLookup = [this](TCustomTSDBLookupCombox *combo) {
        combo->SetGridDataSource(m_goodsSource.get());
        combo->SetLookupField(QStringLiteral("COMMODITYID"));
        combo->SetDisplayField(QStringLiteral("NAME"));
        TGXColumn *spec = combo->GetGridColumns().Add();
        spec->SetFieldName(QStringLiteral("SPEC"));
        combo->GetGridColumns()[0]->setWidth(150);
        spec->setWidth(60);
        combo->SetDataSource(m_saleSource.get());
        combo->SetDataField(QStringLiteral("COMMODITYID"));
        combo->SetKeyDownLocateFields({ QStringLiteral("CODE"), QStringLiteral("NAME#") });
        combo->setFixedWidth(180);
    };

    m_lookup = new TTSDBLookupCombox;
    bindLookup(m_lookup);
    add(QStringLiteral("TTSDBLookupCombox:"), m_lookup);

    m_exLookup = new TTSExDBLookupCombox;
    bindLookup(m_exLookup);
    m_exLookup->SetStyle(csBottomLine);
    m_exLookup->SetBottomLineColor(clGreen);
    add(QStringLiteral("TTSExDBLookupCombox:"), m_exLookup);

    m_tree = new TTSDBTreeViewCombox;
    m_tree->setFixedWidth(180);
    m_tree->SetTVWidth(0);
    m_tree->SetTVHeight(160);
    m_tree->TVFullExpand = true;
    {
        // Every item is attached through its parent argument, so the tree owns it and the unnamed
        // ones need no pointer. The block keeps these helper names out of the rest of the
        // constructor.
        auto *drinks = new QTreeWidgetItem(m_tree->tree(), { QStringLiteral("饮料") });
        new QTreeWidgetItem(drinks, { QStringLiteral("矿泉水") });
        auto *milk = new QTreeWidgetItem(drinks, { QStringLiteral("乳制品") });
        auto *food = new QTreeWidgetItem(m_tree->tree(), { QStringLiteral("食品") });
        new QTreeWidgetItem(food, { QStringLiteral("面包饼干") });
        new QTreeWidgetItem(food, { QStringLiteral("粮油调味") });
        // Starts on a nested node, the second child under the first top-level one.
        m_tree->SetActiveNode(milk);
    }
    add(QStringLiteral("TTSDBTreeViewCombox:"), m_tree);

    m_calendar = new TTSCalendarPicker;
    m_calendar->setFixedWidth(180);
    m_calendar->SetDataSource(m_saleSource.get());
    m_calendar->SetDataField(QStringLiteral("BILLDATE"));
    m_calendar->SetDateFormat(dfLong);
    m_calendar->SetShowWeek(true);
    add(QStringLiteral("TTSCalendarPicker:"), m_calendar);

    // The label and the two grids below stay in locals, since they have no drop-down for
    // screenshots() to open later.
    auto *label = new TTSDBLookupLabel;
    label->SetLookupDataSource(m_goodsSource.get());
    label->SetDisplayField(QStringLiteral("NAME"));
    label->SetDataSource(m_saleSource.get());
    label->SetDataField(QStringLiteral("COMMODITYID"));
    add(QStringLiteral("TTSDBLookupLabel:"), label);

    m_listCombo = new TTSDBNewLookupCombox;
    m_listCombo->setFixedWidth(180);
    m_listCombo->AddNewName = QStringLiteral("新增单位");
    m_listCombo->ListDataSet = m_units.get();
    m_listCombo->ListNameField = QStringLiteral("UNITNAME");
    m_listCombo->ListDataField = QStringLiteral("UNITID");
    m_listCombo->SetDataSource(m_saleSource.get());
    m_listCombo->SetDataField(QStringLiteral("UNITID"));
    // Comes after the list dataset, its two field names and the bound field are set; keep it
    // behind any setting of the list that is added.
    m_listCombo->AddListsString();
    add(QStringLiteral("TTSDBNewLookupCombox:"), m_listCombo);

    auto *doubleGrid = new TTSDoubleDBGrid;
    doubleGrid->setFixedSize(420, 130);
    // Clears the indicator flag alone and keeps the grid's other options as they were.
    doubleGrid->SetOptions(doubleGrid->Options() & ~TDBGridOptions(dgIndicator));
    doubleGrid->SetDataSource(m_goodsSource.get());
    doubleGrid->UpTitles().Add() = { 1, QStringLiteral("商品") };
    doubleGrid->UpTitles().Add() = { 3, QStringLiteral("名称规格") };
    add(QStringLiteral("TTSDoubleDBGrid:"), doubleGrid);

    auto *newGrid = new TTSNewDBGrid;
    newGrid->setFixedSize(420, 130);
    newGrid->SetOptions(newGrid->Options() & ~TDBGridOptions(dgIndicator));
    newGrid->SetDataSource(m_goodsSource.get());
    newGrid->Columns()[3]->setColor(15724519);
    newGrid->ResetGridSize();
    // Columns count from 0 in field order, so 1 is CODE, as the caption says. A field added before
    // CODE would shift this index and the 3 used above.
    newGrid->HideOneColum(1);
    add(QStringLiteral("TTSNewDBGrid (CODE hidden):"), newGrid);
}

// Defined here because the dataset and source headers are included here, while the class header
// only forward-declares them.
PickersWindow::~PickersWindow() = default;

// Draws the window and its visible popups into one picture that is large enough for all of them.
// For a window of 500x600 and a popup of 180x150 at (100, 580), the area grows to 500x730.
QImage PickersWindow::composite(const QList<QWidget *> &popups) const
{
    QRect area(QPoint(0, 0), size());
    for (QWidget *p : popups) {
        // A popup's geometry is in screen coordinates, so it is mapped into this window's. Hidden
        // popups add nothing, which lets callers list ones that may not be open.
        if (p->isVisible())
            area = area.united(QRect(mapFromGlobal(p->geometry().topLeft()), p->size()));
    }
    QImage image(area.size(), QImage::Format_RGB32);
    // A popup that sticks out leaves corners covered by neither picture; without this fill they
    // would hold uninitialized pixels.
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    // The area may begin at negative coordinates: with a popup 20 pixels left of the window, the
    // window is drawn at x = 20. The cast is needed because grab() is not const.
    painter.drawPixmap(-area.topLeft(), const_cast<PickersWindow *>(this)->grab());
    // Popups are drawn in list order, so a later one covers an earlier one where they overlap.
    for (QWidget *p : popups) {
        if (p->isVisible())
            painter.drawPixmap(mapFromGlobal(p->geometry().topLeft()) - area.topLeft(), p->grab());
    }
    return image;
}

bool PickersWindow::screenshots(const QDir &dir)
{
    bool ok = true;
    // A failed write is reported and remembered in ok, but does not stop the pictures that follow.
    auto save = [&](const QImage &image, const QString &name) {
        const QString path = dir.filePath(name);
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
            return;
        }
        std::printf("%s\n", qPrintable(path));
    };
    show();
    QApplication::processEvents();
    save(composite({}), QStringLiteral("pickers.png"));

    // The lookup combo searching by pinyin initials: "sp" finds 水瓶1; F2 would go on.
    m_lookup->setFocus();
    // With the old text selected, the first typed letter replaces it and the search sees just the
    // new letters.
    m_lookup->selectAll();
    typeInto(m_lookup, QStringLiteral("sp"));
    QApplication::processEvents();
    save(composite({ m_lookup->popupGrid(), m_lookup->hintWindow() }), QStringLiteral("lookupcombox-pinyin.png"));
    // This combo is also seen in the pictures that follow, so its popup is closed and its text
    // refreshed first.
    m_lookup->HidePopup();
    m_lookup->RefreshText();

    // Calls the button's press handler directly, with no modifiers and position 0, 0, in place of
    // a real click. The tree and the calendar are opened the same way.
    m_exLookup->ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    QApplication::processEvents();
    save(composite({ m_exLookup->popupGrid(), m_exLookup->panel() }), QStringLiteral("exlookupcombox-open.png"));
    m_exLookup->HidePopup();

    m_tree->ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    QApplication::processEvents();
    save(composite({ m_tree->tree() }), QStringLiteral("treeviewcombox-open.png"));
    m_tree->HidePopup();

    m_calendar->ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    QApplication::processEvents();
    save(composite({ m_calendar->calendar() }), QStringLiteral("calendarpicker-open.png"));
    m_calendar->HidePopup();

    m_listCombo->showPopup();
    QApplication::processEvents();
    // The list of this combo is shown in a top-level container, so the view's window is passed and
    // not the view.
    save(composite({ m_listCombo->view()->window() }), QStringLiteral("newlookupcombox-open.png"));
    m_listCombo->hidePopup();
    return ok;
}
