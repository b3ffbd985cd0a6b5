/*
 * Converts a 60-byte little-endian font record to a LogFont and back, and translates its face name
 * between GBK bytes and QString. fromBytes and toBytes use the same offsets, and the face passes
 * between them as raw bytes, so a record survives a round trip unchanged. Only face and setFace
 * decode or encode the name.
 */
#include "components/report/reporttypes.h"

#include "platform/exception.h"
#include "platform/text/gbk.h"

#include <QtEndian>
#include <cstring>

namespace report {

LogFont::LogFont()
{
    setFace(QStringLiteral("宋体"));
}

LogFont LogFont::fromBytes(const QByteArray &bytes)
{
    Q_ASSERT(bytes.size() == Size);
    LogFont f;
    const char *p = bytes.constData();
    f.height = qFromLittleEndian<qint32>(p);
    f.width = qFromLittleEndian<qint32>(p + 4);
    f.escapement = qFromLittleEndian<qint32>(p + 8);
    f.orientation = qFromLittleEndian<qint32>(p + 12);
    f.weight = qFromLittleEndian<qint32>(p + 16);
    f.italic = quint8(p[20]);
    f.underline = quint8(p[21]);
    f.strikeOut = quint8(p[22]);
    f.charSet = quint8(p[23]);
    f.outPrecision = quint8(p[24]);
    f.clipPrecision = quint8(p[25]);
    f.quality = quint8(p[26]);
    f.pitchAndFamily = quint8(p[27]);
    // Five 4-byte integers and eight single bytes end at offset 28; the 32 name bytes bring the
    // record to 60.
    f.faceName = bytes.mid(28, 32);
    return f;
}

QByteArray LogFont::toBytes() const
{
    QByteArray out(Size, '\0');
    char *p = out.data();
    qToLittleEndian<qint32>(height, p);
    qToLittleEndian<qint32>(width, p + 4);
    qToLittleEndian<qint32>(escapement, p + 8);
    qToLittleEndian<qint32>(orientation, p + 12);
    qToLittleEndian<qint32>(weight, p + 16);
    p[20] = char(italic);
    p[21] = char(underline);
    p[22] = char(strikeOut);
    p[23] = char(charSet);
    p[24] = char(outPrecision);
    p[25] = char(clipPrecision);
    p[26] = char(quality);
    p[27] = char(pitchAndFamily);
    std::memcpy(p + 28, faceName.constData(), size_t(qMin<qsizetype>(32, faceName.size())));
    return out;
}

QString LogFont::face() const
{
    // Bytes after the first NUL stay in faceName but are not part of the name.
    const qsizetype end = faceName.indexOf('\0');
    return platform::fromGbk(faceName.left(end < 0 ? faceName.size() : end));
}

void LogFont::setFace(const QString &face)
{
    // Stored in GBK: a face it cannot hold would be saved as "?", another face.
    const platform::GbkBytes gbk = platform::toGbkOrRefuse(face);
    if (!gbk.ok())
        throw platform::Exception(gbk.refusal(QStringLiteral("字体名称")));
    // At most 31 bytes are kept so that a NUL ends the name: 宋体 takes 4 bytes and gets 28 zeros.
    faceName = gbk.bytes.left(31);
    faceName.append(QByteArray(32 - faceName.size(), '\0'));
}

} // namespace report
