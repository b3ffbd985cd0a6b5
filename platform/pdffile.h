#pragma once

#include "platform/filewriter.h"

#include <QPdfWriter>

namespace platform {

// A PDF written whole or not at all: paint on writer(), end the painter, then commit(). Qt's
// own PDF output ignores failed writes, so it goes through a FileWriter that does not.
class PdfFile
{
public:
    // Raises EFileWriteError when the file cannot be made.
    explicit PdfFile(const QString &path);

    QPdfWriter &writer() { return m_writer; }
    // Raises EFileWriteError; the old file stays.
    void commit() { m_file.commit(); }

private:
    FileWriter m_file;
    QPdfWriter m_writer;
};

} // namespace platform
