/*
 * Builds a window with one labelled row for each sample control, working on small in-memory
 * datasets filled in the constructor. The datasets are created first, because the lookup box, the
 * toolbar buttons and the blob editor are bound to their sources. The local add function puts each
 * caption and control on the next grid row. The buttons at the bottom open the calculator on the
 * numeric edit and the blob editor on the notes record, and openBlobEditor then keeps or drops the
 * edit by the dialog's result.
 */
#include "gallerywindow.h"

#include "components/widgets/bitmapstyle.h"
#include "components/widgets/comboboxl.h"
#include "components/widgets/dblookupcomboboxl.h"
#include "components/widgets/frmblobedit.h"
#include "components/widgets/frmcalculator.h"
#include "components/widgets/gridpalette.h"
#include "components/widgets/support/align.h"
#include "components/widgets/tsbtnedit.h"
#include "components/widgets/tscharedit.h"
#include "components/widgets/tslevelcombobox.h"
#include "components/widgets/tspanel.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QBuffer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace widgets;

namespace {

// Made without a parent; the grid layout takes it over when add places it.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A toolbar icon drawn in code: a coloured shape on magenta, the transparent colour.
QImage sampleIcon(QColor color, int shape)
{
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(QColor(255, 0, 255));
    QPainter p(&icon);
    // The outline is a darker shade of the fill, so the shape keeps an edge against the
    // background.
    p.setPen(color.darker(150));
    p.setBrush(color);
    // 0 is a circle and 1 a box; any other number gives the triangle.
    if (shape == 0)
        p.drawEllipse(2, 2, 11, 11);
    else if (shape == 1)
        p.drawRect(2, 3, 11, 9);
    else
        p.drawPolygon(QPolygon({ QPoint(8, 1), QPoint(14, 13), QPoint(2, 13) }));
    return icon;
}

// Fixed-size controls sit in a holder so the grid does not stretch them.
QWidget *holder(QWidget *control, QSize size)
{
    auto *box = new QWidget;
    // Two pixels are left free on each side: a control of 160 by 24 gets a box of 164 by 28 and
    // sits at 2, 2.
    box->setFixedSize(size.width() + 4, size.height() + 4);
    control->setParent(box);
    control->setGeometry(2, 2, size.width(), size.height());
    return box;
}

} // namespace

// Each source takes the plain pointer of its dataset, so the class must declare every dataset
// ahead of its source: members are created in declaration order, whatever the order written here.
GalleryWindow::GalleryWindow(QWidget *parent)
    : QWidget(parent)
    , m_operators(std::make_unique<platform::MemDataSet>())
    , m_operatorSource(std::make_unique<platform::DataSource>(m_operators.get()))
    , m_login(std::make_unique<platform::MemDataSet>())
    , m_loginSource(std::make_unique<platform::DataSource>(m_login.get()))
    , m_notes(std::make_unique<platform::MemDataSet>())
    , m_notesSource(std::make_unique<platform::DataSource>(m_notes.get()))
{
    setWindowTitle(QStringLiteral("控件一览"));
    // The order is the same for the three datasets: define the fields, create the dataset, then
    // append records with the values in field order.
    m_operators->addField(QStringLiteral("OPERATORCODE"), platform::ftString, 10);
    m_operators->addField(QStringLiteral("OPERATORNAME"), platform::ftString, 20);
    m_operators->CreateDataSet();
    m_operators->AppendRecord({ QStringLiteral("001"), QStringLiteral("张三") });
    m_operators->AppendRecord({ QStringLiteral("002"), QStringLiteral("李四") });
    m_operators->AppendRecord({ QStringLiteral("003"), QStringLiteral("王五") });
    m_login->addField(QStringLiteral("OPERATORCODE"), platform::ftString, 10);
    m_login->CreateDataSet();
    // The code matches the second operator record, so the lookup box further down has a row to
    // find.
    m_login->AppendRecord({ QStringLiteral("002") });
    m_notes->addField(QStringLiteral("NOTE"), platform::ftMemo);
    m_notes->addField(QStringLiteral("PICTURE"), platform::ftBlob);
    m_notes->CreateDataSet();
    {
        // The picture goes in as BMP bytes, the form in which the blob editor writes it back. The
        // 16 pixel icon is scaled to 96, six times its size, to be easy to see in the editor.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        sampleIcon(QColor(40, 120, 200), 0).scaled(96, 96).save(&buffer, "BMP");
        m_notes->AppendRecord({ QStringLiteral("阿莫西林胶囊\n每粒0.25克\n饭后服用"), bytes });
    }

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    int row = 0;
    // Captures the row counter by reference and raises it only when the control is placed, so
    // caption and control land on the same row. The function is used only while the constructor
    // runs. The left alignment keeps a control at its own width instead of filling the column.
    auto add = [&](const QString &text, QWidget *w) {
        grid->addWidget(caption(text), row, 0);
        grid->addWidget(w, row++, 1, Qt::AlignLeft);
    };

    auto *plain = new TTSCharEdit;
    plain->SetColor(paletteRelative(0xF6F0EB));
    plain->setText(QStringLiteral("商场POS系统"));
    add(QStringLiteral("TTSCharEdit:"), holder(plain, { 160, 24 }));

    auto *password = new TTSCharEdit;
    password->SetColor(paletteRelative(0xF6F0EB));
    // Set before the text, so the box does not hold readable text at any point.
    password->setPasswordChar(QLatin1Char('*'));
    password->setText(QStringLiteral("secret"));
    add(QStringLiteral("PasswordChar *:"), holder(password, { 160, 24 }));

    auto *ellipsis = new TTSCharEdit;
    ellipsis->SetShowButton(true);
    ellipsis->setText(QStringLiteral("gkEllipsis"));
    add(QStringLiteral("ShowButton:"), holder(ellipsis, { 160, 24 }));

    auto *dropGlyph = new TTSCharEdit;
    dropGlyph->SetGlyphKind(gkDropDown);
    dropGlyph->SetShowButton(true);
    dropGlyph->SetLineColor(clRed);
    dropGlyph->setText(QStringLiteral("gkDropDown, red line"));
    add(QStringLiteral("gkDropDown:"), holder(dropGlyph, { 160, 24 }));

    auto *defaultGlyph = new TTSCharEdit;
    defaultGlyph->SetGlyphKind(gkDefault);
    defaultGlyph->SetShowButton(true);
    defaultGlyph->setText(QStringLiteral("gkDefault"));
    add(QStringLiteral("gkDefault:"), holder(defaultGlyph, { 160, 24 }));

    auto *btnEdit = new TTSBtnEdit;
    btnEdit->setText(QStringLiteral("按钮编辑框"));
    // The height comes from the control itself instead of the 24 used for the plain edits.
    add(QStringLiteral("TTSBtnEdit:"), holder(btnEdit, { 160, btnEdit->GetMinHeight() }));

    // Kept as a member because openCalculator drops the calculator under this edit, both from the
    // edit's own button and from the one in the bottom row. Its text, 12, becomes the calculator's
    // starting value.
    m_calculatorOwner = new TTSBtnNumEdit;
    m_calculatorOwner->setText(QStringLiteral("12"));
    m_calculatorOwner->OnButtonClick = [this](QObject *) { openCalculator(); };
    add(QStringLiteral("TTSBtnNumEdit:"),
        holder(m_calculatorOwner, { 160, m_calculatorOwner->GetMinHeight() }));

    auto *ports = new TComboBoxL;
    ports->addItems({ QStringLiteral("Lpt1"), QStringLiteral("Com1"), QStringLiteral("Com2") });
    ports->setCurrentIndex(0);
    add(QStringLiteral("TComboBoxL:"), holder(ports, { 160, 25 }));

    auto *types = new TComboBoxL;
    types->SetStyle(csDropDownList);
    types->addItems({ QStringLiteral("字符"), QStringLiteral("整数"), QStringLiteral("实数"),
        QStringLiteral("日期"), QStringLiteral("逻辑") });
    types->setCurrentIndex(1);
    // Button, surround and line are all set to black here, to compare with the default colours of
    // the row above.
    types->SetButtonColor(clBlack);
    types->SetBottonOutskirtsColor(clBlack);
    types->SetLineColor(clBlack);
    add(QStringLiteral("csDropDownList, black:"), holder(types, { 160, 25 }));

    auto *floatCombo = new TComboBoxL;
    floatCombo->SetShowStyle(TShowStyle::Float);
    floatCombo->addItems({ QStringLiteral("Float look when hot") });
    floatCombo->setCurrentIndex(0);
    add(QStringLiteral("ShowStyle Float:"), holder(floatCombo, { 160, 25 }));

    m_levelCombo = new TTSLevelComboBox;
    // Each item is a name, an equals sign and a code whose length grows by two for each level:
    // 010101 begins with 0101, which begins with 01. The value set below is a code, here that of
    // the third item, not its name.
    m_levelCombo->addItems(
        { QStringLiteral("药品=01"), QStringLiteral("西药=0101"), QStringLiteral("片剂=010101"),
            QStringLiteral("胶囊=010102"), QStringLiteral("中药=0102"), QStringLiteral("器械=02") });
    m_levelCombo->SetItemStrValue(QStringLiteral("010101"));
    add(QStringLiteral("TTSLevelComboBox:"), holder(m_levelCombo, { 160, 25 }));

    auto *lookup = new TDBLookupComboBoxL;
    lookup->SetButtonColor(clBlack);
    lookup->SetBottonOutskirtsColor(clBlack);
    // Two sources are in play. The list comes from the operators dataset, with the code as key and
    // code and name as the listed fields, while the value shown and edited is the code in the
    // login record. That record holds 002, so it pairs with the operator of that code.
    lookup->SetListSource(m_operatorSource.get());
    lookup->SetKeyField(QStringLiteral("OPERATORCODE"));
    lookup->SetListField(QStringLiteral("OPERATORCODE;OPERATORNAME"));
    lookup->SetDataSource(m_loginSource.get());
    lookup->SetDataField(QStringLiteral("OPERATORCODE"));
    add(QStringLiteral("TDBLookupComboBoxL:"), holder(lookup, { 160, 20 }));

    auto *panel = new TTSPanel;
    panel->SetColor(0xF6F0EB);
    auto *inside = new QLabel(QStringLiteral("alClient child inside BorderWidth 8"), panel);
    inside->setAutoFillBackground(true);
    inside->setStyleSheet(QStringLiteral("background: #cfe3f7;"));
    // The label gets no geometry of its own; its place inside the panel is left to the alignment.
    setAlign(inside, alClient);
    add(QStringLiteral("TTSPanel:"), holder(panel, { 260, 41 }));

    auto *toolbar = new QWidget;
    toolbar->setFixedSize(330, 28);
    // One entry for each toolbar button: the caption, the role given to SetButtonState, and the
    // colour and shape passed to sampleIcon.
    const struct
    {
        const char *caption;
        TButtonState role;
        QColor color;
        int shape;
    } tools[] = {
        { "新增", TButtonState::Insert, QColor(40, 160, 60), 0 },
        { "保存", TButtonState::Save, QColor(40, 100, 200), 1 },
        { "取消", TButtonState::Cancel, QColor(200, 60, 40), 2 },
        { "打印", TButtonState::Print, QColor(120, 120, 120), 1 },
    };
    int x = 0;
    for (const auto &t : tools) {
        auto *b = new TBitmapStyle(toolbar);
        // Buttons are 78 wide and placed 82 apart, leaving a gap of 4. The last one starts at 246
        // and ends at 324, inside the toolbar's fixed width of 330.
        b->setGeometry(x, 0, 78, 26);
        b->SetBitmap(sampleIcon(t.color, t.shape));
        b->SetPlace(1, 26);
        b->SetPlace(2, 6);
        b->SetPlace(3, 5);
        b->SetPlace(4, 5);
        b->SetCapiton(QString::fromUtf8(t.caption));
        b->SetButtonState(t.role);
        // The buttons share the source of the login dataset that the lookup box edits, so both
        // work on the same record.
        b->SetDataSource(m_loginSource.get());
        x += 82;
    }
    add(QStringLiteral("TBitmapStyle (browsing):"), toolbar);

    auto *swatches = new QLabel;
    {
        // One strip of 28 colours, each 10 pixels wide. Entry 0 shows palette index PaletteOffset
        // + 1 at x 0, and entry 27 shows PaletteOffset + 28 at x 270, which fills the 280 pixels
        // exactly.
        QPixmap pm(28 * 10, 12);
        QPainter p(&pm);
        const LogPalette &palette = G_APP_Palette();
        for (int i = 0; i < 28; ++i)
            p.fillRect(i * 10, 0, 10, 12, palette.color(PaletteOffset + 1 + i));
        swatches->setPixmap(pm);
    }
    add(QStringLiteral("G_APP_Palette:"), swatches);

    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto *calc = new QPushButton(QStringLiteral("计算器"));
    auto *memo = new QPushButton(QStringLiteral("Blob: memo"));
    auto *picture = new QPushButton(QStringLiteral("Blob: picture"));
    buttonRow->addWidget(calc);
    buttonRow->addWidget(memo);
    buttonRow->addWidget(picture);
    // The two blob buttons share one slot and differ only in the flag: true edits the NOTE field,
    // false the PICTURE field.
    connect(calc, &QPushButton::clicked, this, &GalleryWindow::openCalculator);
    connect(memo, &QPushButton::clicked, this, [this] { openBlobEditor(true); });
    connect(picture, &QPushButton::clicked, this, [this] { openBlobEditor(false); });
    add(QStringLiteral("Dialogs:"), buttons);
}

// Defined here, where the dataset and source types are complete, as the unique_ptr members need to
// delete them.
GalleryWindow::~GalleryWindow() = default;

platform::DataSource *GalleryWindow::notesSource() const
{
    return m_notesSource.get();
}

// DropDown closes a calculator that is still open, so calling this repeatedly leaves one on
// screen.
void GalleryWindow::openCalculator()
{
    TfrmCalculator::DropDown(m_calculatorOwner);
}

void GalleryWindow::openBlobEditor(bool memo)
{
    // The editor lives on the stack and exec() blocks until it is closed, so it is still bound to
    // the notes source while the result is handled below.
    TfrmBlobEdit editor(this);
    if (memo)
        editor.bindMemo(m_notesSource.get(), QStringLiteral("NOTE"));
    else
        editor.bindGraphic(m_notesSource.get(), QStringLiteral("PICTURE"));
    // On OK the field has already been written by the editor, and CheckBrowseMode brings the
    // dataset back to browsing. After a cancel the record may still be in edit mode, because the
    // first change put it there, so the edit is undone; if nothing was changed the dataset is
    // still browsing and is left alone.
    if (editor.exec() == QDialog::Accepted)
        m_notes->CheckBrowseMode();
    else if (m_notes->State() != platform::dsBrowse)
        m_notes->Cancel();
}
