#pragma once

// Answers for the viewer's dialogs in headless tests.

#include "userreport/viewer/modalrun.h"

#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace userreporttest {

// A file dialog answered with a file and a filter entry (counted from 1).
inline userreport::ModalRunner chooseFile(const QString &path, int entry = 1)
{
    return [path, entry](QWidget &w) {
        auto &d = dynamic_cast<QFileDialog &>(w);
        d.selectFile(path);
        d.selectNameFilter(d.nameFilters().value(entry - 1));
        return int(QDialog::Accepted);
    };
}

// The sheet's print dialog answered with a PDF file as the printer.
inline userreport::ModalRunner printToPdf(const QString &path)
{
    return [path](QWidget &d) {
        auto &print = dynamic_cast<QPrintDialog &>(d);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(path);
        return int(QDialog::Accepted);
    };
}

} // namespace userreporttest
