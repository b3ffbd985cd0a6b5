/*
 * Tests a stored print-style image for the workbook format before loading it, so refused bytes
 * never reach the book.
 */
#include "userreport/definitions/printstyleworkbook.h"

#include "platform/exception.h"
#include "platform/sheet/bookformat.h"
#include "platform/sheet/f1book.h"

namespace userreport {

void loadPrintStyleWorkbook(platform::TF1Book &book, const QByteArray &bytes)
{
    if (!platform::isBookFormat(bytes))
        throw platform::Exception(OldPrintStyleText);
    book.LoadFromBytes(bytes, 5);
}

} // namespace userreport
