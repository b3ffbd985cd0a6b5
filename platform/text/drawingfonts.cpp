#include "platform/text/drawingfonts.h"

#include "platform/text/fontcopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QMutex>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcFonts, "tavor.fonts")

QString shippedFamily(bool serif)
{
    return serif ? QStringLiteral("Noto Serif CJK SC") : QStringLiteral("Noto Sans CJK SC");
}

// Every table a copy may carry; the substitution tables stay behind, the character map and
// the names are made anew.
constexpr const char *kTables[] = { "BASE", "CBDT", "CBLC", "CFF ", "CFF2", "COLR", "CPAL", "EBDT", "EBLC", "EBSC",
    "GDEF", "GPOS", "HVAR", "LTSH", "MVAR", "OS/2", "STAT", "VDMX", "VORG", "VVAR", "avar", "cmap", "cvt ", "fpgm",
    "fvar", "gasp", "glyf", "gvar", "hdmx", "head", "hhea", "hmtx", "kern", "loca", "maxp", "post", "prep", "sbix",
    "vhea", "vmtx" };

// Raised when the way copies are made changes, so older cached copies are made anew.
constexpr int kCopyVersion = 1;

// Far beyond any face we ship: a larger file in the cache is not one of our copies.
constexpr qint64 kLargestCopy = 256 * 1024 * 1024;

// Where copies are kept between runs, so a program starts without making them again.
QString cachedCopyPath(const QString &family, const QByteArray &shippedHead)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (dir.isEmpty())
        return {};
    // The shipped face's header carries its revision, dates and checksum: a new face
    // gives a new name.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(shippedHead);
    hash.addData(QByteArray::number(kCopyVersion));
    QString stem = family;
    stem.remove(u' ');
    return QDir(dir).filePath(QStringLiteral("Vantrel/fonts/%1-%2.otf").arg(stem, QString::fromLatin1(hash.result().toHex().left(16))));
}

// The cached copy when it is whole; a damaged one is made anew by the caller. Only a
// regular file of a copy's size is read, and never through a link: a link to a device would
// read without end, a named pipe would wait for a writer that never comes.
QByteArray readCachedCopy(const QString &path)
{
    if (path.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            qCInfo(lcFonts) << path << "cannot be read (" << std::strerror(errno) << "); it is made anew";
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestCopy) {
        qCInfo(lcFonts) << path << "is no copy of ours; it is made anew";
        return {};
    }
    // Bounded even if the file grows while it is read.
    const QByteArray copy = file.read(st.st_size + 1);
    if (copy.size() <= st.st_size && isWholeFontFile(copy))
        return copy;
    qCInfo(lcFonts) << path << "is damaged; it is made anew";
    return {};
}

// Written to a new file beside the name and renamed over it: a reader sees a whole file or
// none, and whatever stood at the name (a link included) is replaced, never written through.
QString replaceWithCopy(const QString &path, const QByteArray &copy)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(copy) != copy.size() || !file.flush())
        return file.errorString();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    file.setAutoRemove(false);
    return {};
}

// Kept for the next start. When the cache cannot take it, this run still draws from memory;
// said once, as every face meets the same folder (callers hold drawingFamily's lock).
void keepCopy(const QString &path, const QByteArray &copy)
{
    QString fault;
    if (path.isEmpty()) {
        fault = QStringLiteral("there is no cache folder");
    } else if (!QDir().mkpath(QFileInfo(path).path())) {
        fault = QStringLiteral("%1 cannot be made").arg(QFileInfo(path).path());
    } else {
        fault = replaceWithCopy(path, copy);
    }
    static bool told = false;
    if (!fault.isEmpty() && !told) {
        told = true;
        qCWarning(lcFonts).noquote() << "the searchable faces cannot be kept in the cache (" + fault
                + "); each start makes them anew";
    }
}

// Registered from memory: a cache file removed or replaced later cannot change what is drawn.
bool registerCopy(const QByteArray &copy, const QString &family)
{
    if (copy.isEmpty())
        return false;
    const int id = QFontDatabase::addApplicationFontFromData(copy);
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).contains(family)) {
        QFontDatabase::removeApplicationFont(id);
        return false;
    }
    return id >= 0;
}

QString registerDrawingFace(bool serif, bool bold)
{
    const QString shipped = shippedFamily(serif);
    QFont font(shipped);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName().compare(shipped, Qt::CaseInsensitive) != 0) {
        qCWarning(lcFonts) << shipped << "is not installed (scripts/install-deps); text is drawn in what stands in for it";
        return shipped;
    }
    const QString family = QStringLiteral("Tavor %1 CJK%2")
                               .arg(serif ? QStringLiteral("Serif") : QStringLiteral("Sans"),
                                   bold ? QStringLiteral(" Bold") : QString());
    const QString cached = cachedCopyPath(family, raw.fontTable("head"));
    if (registerCopy(readCachedCopy(cached), family))
        return family;

    FontTables tables;
    for (const char *tag : kTables)
        if (const QByteArray table = raw.fontTable(tag); !table.isEmpty())
            tables.insert(tag, table);
    const QByteArray copy = searchableFontCopy(tables, family, bold);
    if (copy.isEmpty()) {
        qCWarning(lcFonts) << "no searchable copy of" << shipped << "could be made; PDFs may not search well";
        return shipped;
    }
    keepCopy(cached, copy);
    if (!registerCopy(copy, family)) {
        qCWarning(lcFonts) << "the searchable copy of" << shipped << "could not be loaded; PDFs may not search well";
        return shipped;
    }
    return family;
}

} // namespace

bool isSerifFace(const QString &face)
{
    // 宋体, 新宋体, 仿宋 and 楷体 by their Chinese or Latin names (SimSun, FangSong, KaiTi).
    for (const QString &part : { QStringLiteral("宋"), QStringLiteral("楷"), QStringLiteral("Song"),
             QStringLiteral("SimSun"), QStringLiteral("KaiTi"), QStringLiteral("Serif") })
        if (face.contains(part, Qt::CaseInsensitive))
            return true;
    return false;
}

QString drawingFamily(const QString &face, bool bold)
{
    // A copy is as large as the face (tens of MB): made once, and only for what is drawn.
    static QMutex mutex;
    static QString families[2][2];
    const bool serif = isSerifFace(face);
    const QMutexLocker lock(&mutex);
    QString &family = families[serif][bold];
    if (family.isEmpty())
        family = registerDrawingFace(serif, bold);
    return family;
}

} // namespace platform
