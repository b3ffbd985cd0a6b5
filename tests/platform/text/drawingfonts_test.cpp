// The faces pages are drawn in: text drawn with them reads back from a PDF as it was drawn,
// and the copy they are made from keeps one ordinary character per glyph.

#include "platform/text/drawingfonts.h"
#include "platform/text/fontcopy.h"
#include "support/pdftext.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

namespace {

// Font tables are big-endian, as a QDataStream writes.

// A "cmap" table with one format 12 subtable of single-code-point groups.
QByteArray format12(const std::map<char32_t, quint32> &map)
{
    QByteArray t;
    QDataStream out(&t, QIODevice::WriteOnly);
    out << quint16(0) << quint16(1) << quint16(3) << quint16(10) << quint32(12); // one Windows full-range entry
    out << quint16(12) << quint16(0) << quint32(16 + 12 * map.size()) << quint32(0) << quint32(map.size());
    for (const auto &[c, g] : map)
        out << quint32(c) << quint32(c) << g;
    return t;
}

// A "cmap" table with one format 4 subtable: 'A'..'C' by delta, 0x4E00..0x4E01 by glyph array.
QByteArray format4()
{
    QByteArray t;
    QDataStream out(&t, QIODevice::WriteOnly);
    out << quint16(0) << quint16(1) << quint16(3) << quint16(1) << quint32(12); // one Windows BMP entry
    out << quint16(4) << quint16(0) << quint16(0) << quint16(3 * 2) << quint16(0) << quint16(0) << quint16(0);
    out << quint16(0x43) << quint16(0x4E01) << quint16(0xFFFF) << quint16(0); // ends, pad
    out << quint16(0x41) << quint16(0x4E00) << quint16(0xFFFF);                // starts
    out << quint16(10 - 0x41) << quint16(0) << quint16(1);                     // deltas
    // Offsets: from the second segment's own entry to the glyph array just after them.
    out << quint16(0) << quint16(4) << quint16(0);
    out << quint16(20) << quint16(21);
    return t;
}

TEST(FontCopy, EachGlyphKeepsAnOrdinaryCharacterAndLosesItsLookAlikes)
{
    const std::map<char32_t, quint32> map {
        { 0x09, 3 }, { 0x20, 3 },       // tab and space share the blank
        { 0x2FA6, 7 }, { 0x91D1, 7 },   // the radical ⾦ and 金
        { 0x2EDA, 8 }, { 0x9875, 8 },   // ⻚ and 页
        { 0x2F00, 9 },                  // a radical with a glyph of its own stays
        { 0x41, 4 }, { 0x1F600, 12 },
    };
    const auto read = readCharacterMap(format12(map));
    EXPECT_EQ(read, map);
    const std::map<char32_t, quint32> expected { { 0x20, 3 }, { 0x91D1, 7 }, { 0x9875, 8 }, { 0x2F00, 9 }, { 0x41, 4 },
        { 0x1F600, 12 } };
    EXPECT_EQ(withoutLookAlikes(read), expected);

    const std::map<char32_t, quint32> bmp { { 0x41, 10 }, { 0x42, 11 }, { 0x43, 12 }, { 0x4E00, 20 }, { 0x4E01, 21 } };
    EXPECT_EQ(readCharacterMap(format4()), bmp);
}

TEST(FontCopy, DamagedCharacterMapsReadAsNothing)
{
    const QByteArray good = format12({ { 0x41, 4 }, { 0x42, 5 } });
    QByteArray tooMany = good;
    tooMany[12 + 15] = char(0x7F); // group count far past the table
    QByteArray backwards = format12({ { 0x42, 5 } });
    qToBigEndian(quint32(0x41), backwards.data() + 12 + 20); // last before first
    QByteArray beyondUnicode = format12({ { 0x110000, 5 } });
    for (const QByteArray &cmap : { QByteArray(), good.left(good.size() - 3), tooMany, backwards, beyondUnicode,
             format4().left(20) }) {
        SCOPED_TRACE(cmap.toHex().toStdString());
        EXPECT_TRUE(readCharacterMap(cmap).empty());
        EXPECT_TRUE(searchableFontCopy({ { "cmap", cmap } }, QStringLiteral("X"), false).isEmpty());
    }
}

// A small font file as the copy is written: tables "cmap", "head", "hmtx", "name" in that order.
QByteArray smallCopy()
{
    QByteArray head(54, '\0');
    qToBigEndian(quint32(0x5F0F3CF5), head.data() + 12);
    return searchableFontCopy({ { "cmap", format12({ { 0x41, 4 }, { 0x91D1, 7 } }) }, { "head", head },
                                  { "hmtx", QByteArray(12, '\x01') } },
        QStringLiteral("X"), false);
}

TEST(FontCopy, OnlyAWholeCopyPassesItsCheck)
{
    const QByteArray whole = smallCopy();
    ASSERT_TRUE(isWholeFontFile(whole));
    const auto tableAt = [&](int index) { return qFromBigEndian<quint32>(whole.constData() + 12 + 16 * index + 8); };
    const auto changed = [&](std::initializer_list<std::pair<qsizetype, char>> bytes) {
        QByteArray file = whole;
        for (const auto &[at, value] : bytes)
            file[at] = value;
        return file;
    };
    const struct
    {
        const char *damage;
        QByteArray file;
    } cases[] = {
        { "empty", QByteArray() },
        { "cut short", whole.left(whole.size() - 4) },
        { "cut within the directory", whole.left(24) },
        { "a table byte changed", changed({ { tableAt(0) + 5, '\x7F' } }) },
        { "the header's adjustment changed", changed({ { tableAt(1) + 11, char(whole[tableAt(1) + 11] ^ 1) } }) },
        { "a table placed past the end", changed({ { 12 + 16 * 2 + 8, '\x7F' } }) },
        // +1 in the character map, -1 in the metrics: the file's sum alone would not see it.
        { "two tables changed, the file's sum kept", changed({ { tableAt(0) + 3, char(whole[tableAt(0) + 3] + 1) },
                                                          { tableAt(2) + 3, '\x00' } }) },
        { "not a font", QByteArray("wOFF") + whole.mid(4) },
    };
    for (const auto &c : cases)
        EXPECT_FALSE(isWholeFontFile(c.file)) << c.damage;
}

TEST(DrawingFonts, SongAndKaiFacesAreSerifTheOthersSans)
{
    for (const char *face : { "宋体", "新宋体", "仿宋_GB2312", "楷体_GB2312", "SimSun", "NSimSun", "FangSong", "KaiTi", "Noto Serif CJK SC", "DejaVu Serif" })
        EXPECT_TRUE(isSerifFace(QString::fromUtf8(face))) << face;
    for (const char *face : { "黑体", "Arial", "Courier New", "OCR-B 10 BT", "" })
        EXPECT_FALSE(isSerifFace(QString::fromUtf8(face))) << face;
}

// Digits after letters and ideographs that share a glyph with a radical are what a search
// looks for on a receipt: the bill number, the amounts, "金额", "第1页".
TEST(DrawingFonts, TextDrawnInThemReadsBackFromAPdfAsDrawn)
{
    const QString line = QStringLiteral("B0001 item1 金额 页 角 12.34 合计:99");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("faces.pdf"));
    QStringList drawn;
    {
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        int y = 300;
        for (const bool bold : { false, true }) {
            for (const QString &face : { QStringLiteral("宋体"), QStringLiteral("黑体") }) {
                const QString family = drawingFamily(face, bold);
                EXPECT_TRUE(family.startsWith(QStringLiteral("Tavor "))) << qPrintable(family);
                QFont font(family);
                font.setBold(bold);
                font.setPixelSize(100);
                EXPECT_EQ(QRawFont::fromFont(font).familyName(), family);
                painter.setFont(font);
                painter.drawText(100, y, face + u' ' + line);
                drawn << face + u' ' + line;
                y += 200;
            }
        }
    }
    const QStringList read = testsupport::pdfText(path).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(read.mid(0, drawn.size()), drawn);
}

// The faces as a program meets them when it starts: registered in a process of its own
// (tests/platform/text/printfaces.cpp) from a cache folder of the test's.
struct PrintedFaces
{
    int exitCode = -1;
    std::string lines; // the first four of the PDF's text
    QString log;
};

PrintedFaces printFaces(const QString &cache, const QString &removedBeforeDrawing = QString())
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("faces.pdf"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    process.setProcessEnvironment(env);
    QStringList args { pdf };
    if (!removedBeforeDrawing.isEmpty())
        args << removedBeforeDrawing;
    process.start(QStringLiteral(TAVOR_PRINT_FACES), args);
    PrintedFaces printed;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return printed;
    printed.exitCode = process.exitCode();
    printed.log = QString::fromLocal8Bit(process.readAllStandardError());
    if (printed.exitCode == 0)
        printed.lines = testsupport::pdfText(pdf).split(u'\n', Qt::SkipEmptyParts).mid(0, 4).join(u'\n').toStdString();
    return printed;
}

// What printfaces draws, read back.
const std::string kPrintedLines = "宋体 金额 页 B0001\n黑体 金额 页 B0001\n宋体 金额 页 B0001\n黑体 金额 页 B0001";

QFileInfoList cachedCopies(const QString &cache)
{
    return QDir(cache + QStringLiteral("/Vantrel/fonts")).entryInfoList({ QStringLiteral("*.otf") }, QDir::Files, QDir::Name);
}

TEST(DrawingFaceCache, ACopyRemovedBeforeItsFirstUseIsNotMissed)
{
    QTemporaryDir cache;
    const PrintedFaces printed = printFaces(cache.path(), cache.filePath(QStringLiteral("Vantrel")));
    ASSERT_EQ(printed.exitCode, 0) << qPrintable(printed.log);
    EXPECT_EQ(printed.lines, kPrintedLines);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DrawingFaceCache, ADamagedCopyIsMadeAnewAndAWholeOneKept)
{
    QTemporaryDir cache;
    ASSERT_EQ(printFaces(cache.path()).exitCode, 0);
    const QFileInfoList copies = cachedCopies(cache.path());
    ASSERT_EQ(copies.size(), 4);

    // One damage to each of the four copies, so that one start meets them all.
    const struct
    {
        const char *damage;
        std::function<QByteArray(QByteArray)> damaged;
    } cases[] = {
        { "none", nullptr },
        { "cut short", [](QByteArray file) { return file.left(file.size() / 2); } },
        { "a block zeroed", [](QByteArray file) { return file.replace(file.size() / 2, 4096, QByteArray(4096, '\0')); } },
        { "a byte changed",
            [](QByteArray file) {
                file[file.size() - 100] = char(file[file.size() - 100] ^ 1);
                return file;
            } },
    };
    // Dated in the past: a copy made anew gets the time it is written.
    const QDateTime past = QDateTime::currentDateTimeUtc().addYears(-1);
    QList<QByteArray> whole;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        whole << readAll(copies[i].filePath());
        QFile file(copies[i].filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cases[i].damaged ? cases[i].damaged(whole[i]) : whole[i]);
        file.flush();
        file.setFileTime(past, QFileDevice::FileModificationTime);
    }
    const PrintedFaces printed = printFaces(cache.path());
    ASSERT_EQ(printed.exitCode, 0) << qPrintable(printed.log);
    EXPECT_EQ(printed.lines, kPrintedLines);
    ASSERT_EQ(cachedCopies(cache.path()).size(), 4);
    for (qsizetype i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(cases[i].damage);
        EXPECT_TRUE(readAll(copies[i].filePath()) == whole[i]);
        EXPECT_EQ(QFileInfo(copies[i].filePath()).lastModified() == past, !cases[i].damaged);
    }
}

// What stands at a copy's name is read only when it is a regular file of its own, and a copy
// made anew replaces it instead of writing through it.
TEST(DrawingFaceCache, LinksAndPipesAtACopysNameAreReplacedNeitherFollowedNorWaitedOn)
{
    QTemporaryDir cache;
    ASSERT_EQ(printFaces(cache.path()).exitCode, 0);
    const QFileInfoList copies = cachedCopies(cache.path());
    ASSERT_EQ(copies.size(), 4);
    QList<QByteArray> whole;
    for (const QFileInfo &copy : copies)
        whole << readAll(copy.filePath());

    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    const QString wholeCopyElsewhere = elsewhere.filePath(QStringLiteral("whole.otf"));
    ASSERT_TRUE(QFile::copy(copies[3].filePath(), wholeCopyElsewhere));
    const struct
    {
        const char *planted;
        std::function<bool(const QString &)> plant;
    } cases[] = {
        { "a link to another file", [&](const QString &at) { return QFile::link(victim, at); } },
        { "a link to the zero device", [](const QString &at) { return QFile::link(QStringLiteral("/dev/zero"), at); } },
        { "a named pipe", [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; } },
        { "a link to a whole copy", [&](const QString &at) { return QFile::link(wholeCopyElsewhere, at); } },
    };
    for (qsizetype i = 0; i < copies.size(); ++i) {
        ASSERT_TRUE(QFile::remove(copies[i].filePath()));
        ASSERT_TRUE(cases[i].plant(copies[i].filePath())) << cases[i].planted;
    }

    const PrintedFaces printed = printFaces(cache.path());
    ASSERT_EQ(printed.exitCode, 0) << qPrintable(printed.log);
    EXPECT_EQ(printed.lines, kPrintedLines);
    EXPECT_EQ(readAll(victim), QByteArray("the user's own file"));
    EXPECT_TRUE(readAll(wholeCopyElsewhere) == whole[3]);
    for (qsizetype i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(cases[i].planted);
        const QFileInfo now(copies[i].filePath());
        EXPECT_TRUE(now.isFile() && !now.isSymLink());
        EXPECT_TRUE(readAll(copies[i].filePath()) == whole[i]);
    }
}

TEST(DrawingFaceCache, AnUnwritableCacheIsToldOnceAndTheFacesStillSearch)
{
    QTemporaryDir cache;
    QFile inTheWay(cache.filePath(QStringLiteral("Vantrel")));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    const PrintedFaces printed = printFaces(cache.path());
    ASSERT_EQ(printed.exitCode, 0) << qPrintable(printed.log);
    EXPECT_EQ(printed.lines, kPrintedLines);
    EXPECT_EQ(printed.log.count(QStringLiteral("cannot be kept in the cache")), 1) << qPrintable(printed.log);
}

} // namespace
