#include "platform/text/drawingfonts.h"

#include "platform/text/fontcopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QMutex>
#include <QRawFont>
#include <QSaveFile>
#include <QStandardPaths>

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

// Where copies are kept between runs: made once per machine, then paged in from the file
// as glyphs are drawn instead of held whole by every program.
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

int registerCached(const QString &path, const QString &family)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return -1;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).contains(family)) {
        QFontDatabase::removeApplicationFont(id);
        return -1;
    }
    return id;
}

QString registerCopy(bool serif, bool bold)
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
    if (registerCached(cached, family) >= 0)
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
    // Written aside and renamed: programs starting together each see a whole file or none.
    if (!cached.isEmpty() && QDir().mkpath(QFileInfo(cached).path())) {
        QSaveFile file(cached);
        if (file.open(QIODevice::WriteOnly) && file.write(copy) == copy.size() && file.commit()
            && registerCached(cached, family) >= 0)
            return family;
    }
    const int id = QFontDatabase::addApplicationFontFromData(copy);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family)) {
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
        family = registerCopy(serif, bold);
    return family;
}

} // namespace platform
