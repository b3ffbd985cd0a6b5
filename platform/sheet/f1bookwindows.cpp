// The control's operations that need windows or a printer: printing, preview, print setup
// and its own small dialogs.
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/sheet/defaultfontdialog.h"
#include "platform/sheet/f1book.h"
#include "platform/sheet/formatcellsdialog.h"
#include "platform/sheet/sheetprinter.h"
#include "platform/ui/modalrun.h"

namespace platform {

namespace {

// A run without a display never waits on a dialog; the control reports it as its own error.
int runDialog(QDialog &dialog)
{
    try {
        return runModal(dialog);
    } catch (const ENoDisplay &e) {
        throw EF1BookError(e.message());
    }
}

QPrinter &sharedPrinter()
{
    // One printer for the process, so print setup carries over to the next print.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

} // namespace

void TF1Book::PrintTo(QPagedPaintDevice &printer) const
{
    SheetPrinter(m_book, m_book.current, sheet().name).print(printer);
}

int TF1Book::PrintPageCount(QPagedPaintDevice &printer) const
{
    return SheetPrinter(m_book, m_book.current, sheet().name).pageCount(printer);
}

void TF1Book::FilePrint(bool showDialog)
{
    QPrinter &printer = sharedPrinter();
    if (showDialog) {
        QPrintDialog dialog(&printer, m_dialogParent);
        if (runDialog(dialog) != QDialog::Accepted)
            return;
    }
    PrintTo(printer);
}

void TF1Book::FilePrintPreview()
{
    QPrintPreviewDialog dialog(&sharedPrinter(), m_dialogParent);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *printer) {
        try {
            PrintTo(*printer);
        } catch (const Exception &) {
            // The preview stays empty; printing itself reports the error.
        }
    });
    runDialog(dialog);
}

void TF1Book::FilePrintSetupDlg()
{
    QPageSetupDialog dialog(&sharedPrinter(), m_dialogParent);
    if (runDialog(dialog) == QDialog::Accepted)
        SetPrintLandscape(sharedPrinter().pageLayout().orientation() == QPageLayout::Landscape);
}

void TF1Book::FormatCellsDlg(int pages)
{
    FormatCellsDialog dialog(*this, pages, m_dialogParent);
    if (runDialog(dialog) == QDialog::Accepted)
        dialog.apply();
}

void TF1Book::FormatDefaultFontDlg()
{
    DefaultFontDialog dialog(*this, m_dialogParent);
    if (runDialog(dialog) == QDialog::Accepted)
        dialog.apply();
}

} // namespace platform
