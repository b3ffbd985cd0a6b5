#pragma once

#include "platform/filewriter.h"

#include <QImage>

namespace platform {

// A picture (a window's screenshot) written whole or not at all through a FileWriter, so a
// pipe without a reader is refused and a full disk keeps the old file. Raises EFileWriteError.
void writePicture(const QString &path, const QImage &picture, const char *format = "PNG",
    FileAccess access = FileAccess::OwnerOnly);

} // namespace platform
