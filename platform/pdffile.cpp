/*
 * Starts the file in the constructor, so a bad path throws before painting.
 */
#include "platform/pdffile.h"

namespace platform {

PdfFile::PdfFile(const QString &path)
    : m_file(path)
    , m_writer(&m_file)
{
    m_file.start();
}

} // namespace platform
