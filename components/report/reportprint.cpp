// The print engine's output: a job prepares its pages twice (so page and
// table totals are known), then draws them from its page files.

#include "components/report/barcode.h"
#include "components/report/cellpainter.h"
#include "components/report/reportstyle.h"
#include "platform/db/datasource.h"
#include "platform/pdffile.h"
#include "platform/ui/modalrun.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace report {

namespace {

const QString DocumentName = QStringLiteral("Marivell报表");

// A width and length that are both positive win over the paper code. They are in tenths of a
// millimetre: 2100 by 2970 is 210 by 297 mm. With either one missing the code decides, and a code
// not listed here gives A4.
QPageSize paperFor(qint32 paperSize, qint32 width, qint32 length)
{
    // ExactMatch keeps a custom size from being taken for a standard one that is merely close to
    // it.
    if (width > 0 && length > 0)
        return QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(),
            QPageSize::ExactMatch);
    switch (paperSize) {
    case 1:
        return QPageSize(QPageSize::Letter);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 11:
        return QPageSize(QPageSize::A5);
    case 13:
        return QPageSize(QPageSize::B5);
    default:
        return QPageSize(QPageSize::A4);
    }
}

// Deletes the job's page files however the job ends.
struct JobEnd
{
    TVantrelReportStyle &engine;
    ~JobEnd() { engine.DeleteAllTempFiles(); }
};

} // namespace

QPageLayout TVantrelReportStyle::pageLayout() const
{
    // No margins, so page coordinates start at the edge of the paper.
    return QPageLayout(paperFor(m_layout.paperSize, m_layout.paperWidth, m_layout.paperLength),
        m_layout.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Leaves the finished page files and m_pageCounter behind for printPages, SaveToBitmap or the
// preview. The caller deletes the files when it is done with them.
void TVantrelReportStyle::prepareJob(bool billMode)
{
    // Bound afresh from the sources every job: a dataset bound for an earlier job may be gone.
    SetDataset(QStringLiteral("M"), m_masterSource ? m_masterSource->dataSet() : nullptr);
    SetDataset(QStringLiteral("D"), m_dataSource ? m_dataSource->dataSet() : nullptr);
    checkBarCodeCells();
    // The second pass lays out the same pages with the totals the first one found: if the first
    // makes 7 pages, the second starts with m_pageCount at 7.
    for (int pass = 0; pass < 2; ++pass) {
        // The files of the first pass served only for counting and are written again by the
        // second.
        DeleteAllTempFiles();
        m_tableCount = m_tableNum - 1;
        // Read from the counter the previous pass left, so it must be set before PreparePrint
        // runs.
        m_pageCount = m_pageCounter;
        PreparePrint(billMode);
        // Nothing laid out (no data, or a layout refused with a message): a second pass
        // would only say so again.
        if (m_pageCounter == 0)
            break;
    }
}

// Only warns; the job goes on with the cell as it is. Cells covered by a merge are passed over,
// since they are not drawn.
void TVantrelReportStyle::checkBarCodeCells()
{
    for (const auto &line : m_layout.lines) {
        for (const TReportCell *cell : std::as_const(line->Cells)) {
            if (cell->CellType != IsBarCode || cell->OwnerCell)
                continue;
            // The painter draws inside the cell's borders.
            const int width = cell->CellRect.right - cell->CellRect.left - 1;
            const int needed = eanSymbolWidth(cell->BarModuleWidth);
            if (width < needed)
                message(
                    QStringLiteral(
                        "条码单元格太窄 (第%1行第%2格): 宽 %3 像素, 条码需要 %4 像素, 打印出来的条码无法识读")
                        .arg(line->LineIndex + 1)
                        .arg(cell->CellIndex + 1)
                        .arg(width)
                        .arg(needed),
                    QStringLiteral("警告"));
        }
    }
}

// Draws the page held in m_page, so LoadTempFile has to come first. Covered cells are skipped
// because their area belongs to the cell that owns them.
void TVantrelReportStyle::paintPage(QPainter &painter, double scale)
{
    // Without the save and restore the scale would multiply from page to page on the same painter.
    painter.save();
    painter.scale(scale, scale);
    for (const auto &line : m_page.lines)
        for (const TReportCell *cell : std::as_const(line->Cells))
            if (!cell->OwnerCell)
                PaintCell(painter, *cell, true);
    painter.restore();
}

// Reads each page from its file into m_page, draws it and empties m_page again. A page without a
// file is reported and passed over, and the rest are still printed.
void TVantrelReportStyle::printPages(QPagedPaintDevice &device, int fromPage, int toPage)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw platform::Exception(QStringLiteral("打印机错误!"));
    for (int p = fromPage; p <= toPage; ++p) {
        const QString path = tempFilePath(p);
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            // The last four characters, the extension, are cut off because the message adds its
            // own.
            const QString shown = path.isEmpty() ? QString::number(p) : path.left(path.size() - 4);
            message(QStringLiteral("文件 \"%1.Tmp \" 不存在").arg(shown), QStringLiteral("报表信息"));
            continue;
        }
        LoadTempFile(path);
        // The size check also guards the divisions below against a width or height of 0.
        if (!m_page.lines.empty() && m_page.pageWidth > 0 && m_page.pageHeight > 0) {
            // Isotropic: the page keeps its proportions on the device.
            const double scale = qMin(double(device.width()) / m_page.pageWidth,
                double(device.height()) / m_page.pageHeight);
            paintPage(painter, scale);
        }
        clearPage();
        // The device starts with its first page open, so a new one is asked for only between
        // pages.
        if (p < toPage)
            device.newPage();
    }
    painter.end();
}

TVantrelReportStyle::PrintStatus TVantrelReportStyle::Print()
{
    return printJob(false);
}

TVantrelReportStyle::PrintStatus TVantrelReportStyle::PrintBill()
{
    return printJob(true);
}

TVantrelReportStyle::PrintStatus TVantrelReportStyle::printJob(bool billMode)
{
    const bool toPdf = !m_pdfFileName.isEmpty();
    // Checked before any page is prepared, so a job that cannot print costs nothing. A PDF needs
    // no printer.
    if (!toPdf && QPrinterInfo::availablePrinterNames().isEmpty()) {
        message(QStringLiteral("未安装打印机"), QStringLiteral("警告"));
        return PrintStatus::NoPrinter;
    }
    // Declared before prepareJob so that the files go even when preparing throws or the person
    // cancels.
    JobEnd end { *this };
    prepareJob(billMode);
    return printPrepared();
}

// Prints the pages that prepareJob left. It neither prepares nor deletes, so the preview can call
// it repeatedly; for the same reason it checks for a printer itself, as that path does not pass
// through printJob.
TVantrelReportStyle::PrintStatus TVantrelReportStyle::printPrepared()
{
    const bool toPdf = !m_pdfFileName.isEmpty();
    if (!toPdf && QPrinterInfo::availablePrinterNames().isEmpty()) {
        message(QStringLiteral("未安装打印机"), QStringLiteral("警告"));
        return PrintStatus::NoPrinter;
    }
    const int pages = m_pageCounter;
    int fromPage = 1;
    int toPage = qMax(1, pages);

    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    printer.setDocName(DocumentName);
    printer.setCreator(DocumentName);

    // A single page is printed without asking. Otherwise ChoosePages, when set, takes the place of
    // the dialog and is asked for a PDF too; a PDF without it gets all pages.
    if (pages > 1) {
        bool chosen = true;
        if (ChoosePages) {
            chosen = ChoosePages(pages, fromPage, toPage);
        } else if (!toPdf && platform::hasDisplay()) {
            QPrintDialog dialog(&printer);
            dialog.setMinMax(1, pages);
            dialog.setFromTo(1, pages);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            chosen = dialog.exec() == QDialog::Accepted;
            if (chosen && printer.printRange() == QPrinter::PageRange) {
                fromPage = printer.fromPage();
                toPage = printer.toPage();
            }
        }
        if (!chosen)
            return PrintStatus::Cancelled;
        // The answer is fitted to the pages there are: of 5 pages, 4 to 9 becomes 4 to 5, and 4 to
        // 2 becomes 4 to 4.
        fromPage = qBound(1, fromPage, pages);
        toPage = qBound(fromPage, toPage, pages);
    }
    if (toPdf) {
        platform::PdfFile pdf(m_pdfFileName);
        QPageLayout layout = pageLayout();
        // Full page mode makes the writer's area the whole sheet, not the part inside the margins.
        layout.setMode(QPageLayout::FullPageMode);
        pdf.writer().setPageLayout(layout);
        pdf.writer().setTitle(DocumentName);
        pdf.writer().setCreator(DocumentName);
        printPages(pdf.writer(), fromPage, toPage);
        // Not reached when printPages throws.
        pdf.commit();
    } else {
        printPages(printer, fromPage, toPage);
    }
    return PrintStatus::Printed;
}

// The data sources are not touched here, so the next prepareJob binds its datasets from them
// again.
void TVantrelReportStyle::Resetself()
{
    DeleteAllTempFiles();
    m_datasets.clear();
    m_vars.clear();
    m_layout = ReportLayout();
    clearPage();
}

void DeleteFiles(const QString &folder, const QString &mask)
{
    QDir dir(folder);
    // An empty path would make QDir stand for the current directory, and the mask would then
    // delete files there.
    if (folder.isEmpty() || !dir.exists())
        return;
    // Looks at files directly in the folder, not at subfolders.
    for (const QString &name : dir.entryList({ mask }, QDir::Files))
        dir.remove(name);
}

void TVantrelReportStyle::SaveToBitmap(const QString &folder)
{
    JobEnd end { *this };
    prepareJob(false);
    // At least 1 by 1, as a QImage with no width or height is null and cannot be painted on.
    QImage picture(qMax(1, m_layout.pageWidth), qMax(1, m_layout.pageHeight), QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int p = 1; p <= m_pageCounter; ++p) {
        const QString path = tempFilePath(p);
        if (!QFileInfo::exists(path)) {
            message(QStringLiteral("文件 \"%1.Tmp \" 不存在").arg(path.left(path.size() - 4)), QStringLiteral("报表信息"));
            // The numbering keeps its gap: with page 2 missing, the pictures are 1.Bmp and 3.Bmp.
            continue;
        }
        LoadTempFile(path);
        {
            // The block ends the painter before the picture is saved below.
            QPainter painter(&picture);
            paintPage(painter, 1.0);
        }
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        writeFileAtomically(QDir(folder).filePath(QString::number(p) + QStringLiteral(".Bmp")), bmp);
        clearPage();
    }
}

} // namespace report
