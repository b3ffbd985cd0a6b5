/*
 * Paints a report sheet in a widget and turns mouse input into operations on m_sheet. Widget
 * points go through toPage before the sheet sees them, while painting scales the painter instead.
 * A left press starts either an edge drag or a selection, and the move and release handlers then
 * act on m_drag or m_selecting. The in-place editor stores typed text in the sheet as it changes.
 * m_editedCell is a plain pointer, so commitEditor has to run before an operation that may replace
 * the cell it points to.
 */
#include "components/report/reportsheetcontrol.h"

#include "components/report/cellpainter.h"
#include "components/report/textmetrics.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextEdit>
#include <cmath>

namespace report {

namespace {

const QColor CornerColour(212, 208, 200);
constexpr int CornerStroke = 20;

// The editor separates paragraphs with a bare line feed while cell text holds CR LF. This and
// fromEditText are the two directions, so "a\r\nb" is edited as "a\nb" and stored as "a\r\nb"
// again.
QString toEditText(const QString &cellText)
{
    QString text = cellText;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString fromEditText(const QString &editText)
{
    QString text = editText;
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace

TVantrelReport::TVantrelReport(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_sheet.BeforeChange = [this] { commitEditor(); };
    refresh();
}

TVantrelReport::~TVantrelReport()
{
    // Members are destroyed in reverse order of declaration, so m_editor is gone before m_sheet.
    // With the hook cleared, the sheet's own destruction cannot reach commitEditor.
    m_sheet.BeforeChange = nullptr;
}

void TVantrelReport::setPreviewMode(bool on)
{
    m_previewMode = on;
    update();
}

void TVantrelReport::SetScale(int percent)
{
    commitEditor();
    m_sheet.SetScale(percent);
    refresh();
}

void TVantrelReport::refresh()
{
    setFixedSize(m_sheet.zoomedWidth(), m_sheet.zoomedHeight());
    placeEditor();
    update();
}

// Undoes the zoom and rounds to the nearest page unit: at 150 percent, widget x 100 gives 66.67,
// and adding 0.5 before the cut makes it 67. toWidget cuts without rounding, so 67 goes back to
// 100.
QPoint TVantrelReport::toPage(QPoint p) const
{
    const int s = m_sheet.scale();
    if (s == 100)
        return p;
    return { int(std::trunc(p.x() * 100.0 / s + 0.5)), int(std::trunc(p.y() * 100.0 / s + 0.5)) };
}

QPoint TVantrelReport::toWidget(QPoint p) const
{
    const double f = m_sheet.scale() / 100.0;
    return { int(p.x() * f), int(p.y() * f) };
}

void TVantrelReport::SaveToFile(const QString &fileName)
{
    m_sheet.SaveToFile(fileName);
    refresh();
}

bool TVantrelReport::LoadFromFile(const QString &fileName)
{
    // The edited cell belongs to the layout that is about to be replaced, so the editor is closed
    // first. The refresh below runs whether or not the file was taken.
    commitEditor();
    const bool loaded = m_sheet.LoadFromFile(fileName);
    refresh();
    return loaded;
}

bool TVantrelReport::LoadTempFile(const QString &fileName)
{
    commitEditor();
    const bool loaded = m_sheet.LoadTempFile(fileName);
    refresh();
    return loaded;
}

void TVantrelReport::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const double f = m_sheet.scale() / 100.0;
    painter.scale(f, f);
    const int w = m_sheet.pageWidth(), h = m_sheet.pageHeight();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // A one-unit outline reaches one unit past the rectangle's size, so the size is reduced by one
    // to keep it inside the page.
    painter.drawRect(0, 0, w - 1, h - 1);

    const IntRect a = m_sheet.printableArea();
    painter.setPen(QPen(CornerColour, 1));
    // Two strokes per corner point away from the printable area: a top left corner at (50, 40)
    // gets lines to (30, 40) and (50, 20).
    for (const auto &[x, y, dx, dy] : { std::tuple { a.left, a.top, -1, -1 }, { a.right, a.top, 1, -1 },
             { a.left, a.bottom, -1, 1 }, { a.right, a.bottom, 1, 1 } }) {
        painter.drawLine(x, y, x + dx * CornerStroke, y);
        painter.drawLine(x, y, x, y + dy * CornerStroke);
    }

    // A cell with an OwnerCell is merged into that owner and is left out here; the owner is
    // painted in its place.
    for (const auto &line : m_sheet.lines())
        for (const TReportCell *cell : std::as_const(line->Cells))
            if (!cell->OwnerCell)
                PaintCell(painter, *cell, m_previewMode);

    // The selection shows inverted.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const TReportCell *cell : m_sheet.selection()) {
        const IntRect &r = cell->CellRect;
        painter.fillRect(QRect(r.left, r.top, r.width(), r.height()), Qt::white);
    }
    // The drag line below must be drawn in its own colour, so the inverting mode ends here.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (m_drag.kind != SheetDrag::None) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        if (m_drag.kind == SheetDrag::Height)
            painter.drawLine(0, m_drag.pos, w, m_drag.pos);
        else
            painter.drawLine(m_drag.pos, 0, m_drag.pos, h);
    }
}

void TVantrelReport::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        setFocus();
        m_sheet.setCelldisp(m_sheet.CellFromPoint(toPage(event->position().toPoint())));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    // A click on a zoomed sheet only brings it back to its real size.
    if (m_sheet.scale() != 100) {
        SetScale(100);
        return;
    }
    commitEditor();
    const QPoint p = toPage(event->position().toPoint());
    if (m_sheet.edgeAt(p) != SheetDrag::None) {
        m_drag = m_sheet.StartMouseDrag(p, width(), height());
        setCursor(m_drag.kind == SheetDrag::Height ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    } else {
        m_selecting = true;
        m_sheet.StartMouseSelect(p, event->modifiers() & Qt::ShiftModifier);
    }
    update();
}

void TVantrelReport::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = toPage(event->position().toPoint());
    if (m_drag.kind != SheetDrag::None) {
        m_sheet.moveDrag(m_drag, p);
        update();
    } else if (m_selecting) {
        m_sheet.MouseMoveHandler(p, event->modifiers() & Qt::ShiftModifier);
        update();
    } else {
        updateCursor(p);
    }
}

void TVantrelReport::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    if (m_drag.kind == SheetDrag::None)
        return;
    // The drag is copied and cleared before finishDrag, so a listener of layoutChanged already
    // finds no drag in progress and the next paint shows no dotted line.
    const SheetDrag drag = m_drag;
    m_drag = {};
    if (m_sheet.finishDrag(drag))
        emit layoutChanged();
    updateCursor(toPage(event->position().toPoint()));
    refresh();
}

void TVantrelReport::updateCursor(QPoint p)
{
    TReportCell *cell = nullptr;
    switch (m_sheet.edgeAt(p, &cell)) {
    case SheetDrag::Height:
        setCursor(Qt::SizeVerCursor);
        break;
    case SheetDrag::Boundary:
        setCursor(Qt::SizeHorCursor);
        break;
    case SheetDrag::None:
        setCursor(cell ? Qt::IBeamCursor : Qt::ArrowCursor);
        break;
    }
}

void TVantrelReport::contextMenuEvent(QContextMenuEvent *event)
{
    TReportCell *cell = m_sheet.CellFromPoint(toPage(event->pos()));
    // A right click inside the selection keeps it, so the menu can act on several cells; a click
    // on another cell makes that cell the selection.
    if (cell && !m_sheet.IsCellSelected(cell)) {
        m_sheet.RemoveAllSelectedCell();
        m_sheet.AddSelectedCell(cell);
        update();
    }
    m_sheet.setCelldisp(cell);
    if (m_popup)
        m_popup->popup(event->globalPos());
}

void TVantrelReport::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_sheet.scale() != 100)
        return;
    setFocus();
    // The first press of the double click may have started a selection or a drag. Both are dropped
    // so that later mouse moves do not go on with them.
    m_selecting = false;
    m_drag = {};
    m_sheet.RemoveAllSelectedCell();
    update();
    TReportCell *cell = m_sheet.CellFromPoint(toPage(event->position().toPoint()));
    if (!cell || cell->CellWidth < 11)
        return;
    openEditor(cell);
}

void TVantrelReport::openEditor(TReportCell *cell)
{
    commitEditor();
    m_editedCell = cell;
    auto *edit = new QTextEdit(this);
    edit->setAcceptRichText(false);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->document()->setDocumentMargin(0);
    edit->setFont(fontForLogFont(cell->logFont));
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, toQColor(cell->TextColor));
    pal.setColor(QPalette::Base, toQColor(cell->BackGroundColor));
    edit->setPalette(pal);
    edit->setPlainText(toEditText(cell->CellText));
    const Qt::Alignment align = cell->HorzAlign == 1 ? Qt::AlignHCenter : cell->HorzAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(align);
    all.mergeBlockFormat(format);
    edit->moveCursor(QTextCursor::End);
    m_editor = edit;
    // Connected after the text and alignment are set, so that filling the editor is not taken for
    // typing and stored back.
    connect(edit, &QTextEdit::textChanged, this, &TVantrelReport::editorTextChanged);
    placeEditor();
    edit->show();
    edit->setFocus();
}

// Called after whatever may move or resize the edited cell: zoom, refresh and typing. Without an
// open editor it does nothing.
void TVantrelReport::placeEditor()
{
    if (!m_editor || !m_editedCell)
        return;
    const TReportCell *cell = m_editedCell;
    IntRect r = cell->CellType == IsBarCode
        ? IntRect { cell->CellRect.left + 5, cell->CellRect.top + 5, cell->CellRect.right, cell->CellRect.bottom }
        : cell->TextRect;
    const QPoint topLeft = toWidget({ r.left, r.top });
    // A low cell still gets an editor 16 page units high: top 100 and bottom 108 become 100 and
    // 116.
    const QPoint bottomRight = toWidget({ r.right, qMax(r.bottom, r.top + 16) });
    m_editor->setGeometry(QRect(topLeft, bottomRight));
}

void TVantrelReport::editorTextChanged()
{
    if (!m_editor || !m_editedCell)
        return;
    QString text = m_editor->toPlainText();
    if (text.size() > MaxEditText) {
        // setPlainText would emit textChanged again and re-enter this method, so signals are
        // blocked while the text is cut.
        QSignalBlocker block(m_editor);
        text.truncate(MaxEditText);
        m_editor->setPlainText(text);
        m_editor->moveCursor(QTextCursor::End);
    }
    m_sheet.setEditedText(m_editedCell, fromEditText(text));
    placeEditor();
    update();
    emit layoutChanged();
}

// Stores the text, closes the editor and forgets the cell. It may be called at any time, as it
// returns at once when no editor is open.
void TVantrelReport::commitEditor()
{
    if (!m_editor)
        return;
    QTextEdit *edit = m_editor;
    // Cleared before the text is stored, so a call that comes back in meanwhile finds no editor
    // and returns.
    m_editor = nullptr;
    if (m_editedCell)
        m_sheet.setEditedText(m_editedCell, fromEditText(edit->toPlainText()));
    m_editedCell = nullptr;
    edit->disconnect(this);
    edit->hide();
    // Deletion waits for the event loop because this may be running inside one of the editor's own
    // events.
    edit->deleteLater();
    update();
}

void TVantrelReport::printOn(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        throw platform::Exception(QStringLiteral("打印机错误!"));
    const int w = qMax(1, m_sheet.pageWidth()), h = qMax(1, m_sheet.pageHeight());
    // The smaller ratio fits both directions: a page of 800 by 1000 on a device of 4000 by 6000
    // gives 5 and 6, so 5 is used. The qMax above keeps an empty page from dividing by zero.
    const double f = qMin(double(device.width()) / w, double(device.height()) / h);
    painter.scale(f, f);
    for (const auto &line : m_sheet.lines())
        for (const TReportCell *cell : std::as_const(line->Cells))
            if (!cell->OwnerCell)
                PaintCell(painter, *cell, true);
    painter.end();
}

void TVantrelReport::PrintIt()
{
    commitEditor();
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        m_isprint = true;
        m_sheet.showMessage(QStringLiteral("未安装打印机"), QStringLiteral("警告"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Marivell报表"));
    printOn(printer);
}

} // namespace report
