/*
 * Encodes the picture in memory before writeFile starts, so an encoding failure throws while the
 * target and its folder are still untouched.
 */
#include "platform/picturefile.h"

#include <QBuffer>
#include <QImageWriter>

namespace platform {

void writePicture(const QString &path, const QImage &picture, const char *format, FileAccess access)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter encoder(&buffer, format);
    if (!encoder.write(picture))
        throw EFileWriteError(path, encoder.errorString());
    writeFile(path, bytes, access);
}

} // namespace platform
