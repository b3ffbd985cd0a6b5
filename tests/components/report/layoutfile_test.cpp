/*
 * Checks how report layout files and page files are read and written. Bytes made by hand, or
 * layouts from LayoutBuilder, go through the read and write functions and are compared as bytes or
 * field by field. Versions 0xAA55 to 0xAA5D are accepted for layouts, and a refusal is an
 * ELayoutFileError. Where a sheet, an engine or a file on disk held something before a refusal,
 * the tests also check that it is unchanged.
 */
#include "components/report/layoutbuilder.h"
#include "components/report/layoutfile.h"
#include "components/report/reportsheet.h"
#include "components/report/reportstyle.h"
#include "rptbuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace report;
using reporttest::CellLinks;

namespace {

class RptVersionTest : public ::testing::TestWithParam<int>
{
};

TEST_P(RptVersionTest, HandBuiltFileRoundTripsByteForByte)
{
    const auto version = quint16(GetParam());
    const QByteArray bytes = reporttest::handBuiltRpt(version);
    // The second argument is the orientation for a file that stores none, as in version 0xAA55.
    const ReportLayout layout = readRptFile(bytes, 1);
    // Saving resets the stored zoom (150 here) to 100; everything else comes back as it was.
    QByteArray expected = bytes;
    // The zoom is the int32 right behind the two-byte version.
    qToLittleEndian(qint32(100), expected.data() + 2);
    EXPECT_EQ(writeRptFile(layout, version), expected);
}

// Each version from 0xAA56 on adds to what is read: orientation (56), the band's print property
// (57), ValueOrText of cells (58) and of fields (59), UpperMoney (5A), FixedHeight (5B), cell
// types with bar code width and picture (5C), and the two colours (5D). An older file must load
// with the defaults given here.
TEST_P(RptVersionTest, ReadsWhatTheVersionHolds)
{
    const auto version = quint16(GetParam());
    // The file stores orientation 2, so a 7 in the layout can only come from this argument.
    const ReportLayout layout = readRptFile(reporttest::handBuiltRpt(version), 7);
    EXPECT_EQ(layout.scale, 100); // stored 150, always loaded at 100
    EXPECT_EQ(layout.paperSize, 9);
    EXPECT_EQ(layout.orientation, version >= 0xAA56 ? 2 : 7);
    EXPECT_EQ(layout.pageWidth, 794);
    EXPECT_EQ(layout.bottomMarginMm, 8);
    EXPECT_TRUE(layout.NewTable);
    EXPECT_EQ(layout.DataLine, 3);
    EXPECT_EQ(layout.colour1, version >= 0xAA5D ? 0xEEEEEEu : White);
    EXPECT_EQ(layout.colour2, version >= 0xAA5D ? 0xDDFFDDu : White);
    EXPECT_EQ(layout.TablePerPage, 2);
    // An assertion that stops the test, because the lines are indexed right after it.
    ASSERT_EQ(layout.lines.size(), 2u);
    const TReportLine &title = *layout.lines[0];
    const TReportLine &data = *layout.lines[1];
    EXPECT_EQ(title.BandProPerty, QStringLiteral("标题"));
    EXPECT_EQ(title.BandPrintProPerty, version >= 0xAA57 ? QStringLiteral("Var") : QString());
    EXPECT_EQ(data.FixedHeight, version >= 0xAA5B);
    EXPECT_EQ(title.DragHeight, 25);
    EXPECT_EQ(title.Cells[0]->CellText, QStringLiteral("商品清单"));
    EXPECT_EQ(title.Cells[0]->TopLineWidth, 2);
    EXPECT_FALSE(title.Cells[0]->RightLine);
    EXPECT_EQ(title.Cells[0]->Diagonal, 0x101);
    EXPECT_EQ(title.Cells[0]->logFont.face(), QStringLiteral("宋体"));
    // Merge: the title's first cell covers the data line's first cell.
    EXPECT_EQ(title.Cells[0]->OwnedCells, QList<TReportCell *>({ data.Cells[0] }));
    EXPECT_EQ(data.Cells[0]->OwnerCell, title.Cells[0]);
    const TReportCell &sum = *data.Cells[1];
    EXPECT_EQ(sum.SourceKind, '&');
    EXPECT_EQ(sum.SourceName, QStringLiteral("求和(D.MoneySum)"));
    EXPECT_EQ(sum.DisplayFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(sum.ValueOrText, version >= 0xAA58);
    EXPECT_EQ(sum.UpperMoney, version >= 0xAA5A);
    // Before 0xAA5C every cell loads as text, with no bar code width and no picture.
    const bool typed = version >= 0xAA5C;
    EXPECT_EQ(title.Cells[1]->CellType, typed ? IsBarCode : IsText);
    EXPECT_EQ(title.Cells[1]->BarModuleWidth, typed ? 2 : 0);
    EXPECT_EQ(sum.CellType, typed ? IsMoney : IsText);
    EXPECT_EQ(data.Cells[2]->CellType, typed ? IsBmp : IsText);
    EXPECT_EQ(data.Cells[2]->CellBitmap, typed ? reporttest::tinyBmp() : QByteArray());
    ASSERT_EQ(layout.fields.size(), 2);
    EXPECT_EQ(layout.fields[0].Name, QStringLiteral("D.NAME"));
    EXPECT_EQ(layout.fields[0].ValueOrText, version >= 0xAA59);
    ASSERT_EQ(layout.vars.size(), 1);
    EXPECT_EQ(layout.vars[0].DisplayText, QStringLiteral("单号"));
}

TEST_P(RptVersionTest, EveryTruncationIsRefusedAsDamaged)
{
    const QByteArray bytes = reporttest::handBuiltRpt(quint16(GetParam()));
    // Runs from the empty file to one byte short of the whole, so the last byte is needed too.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(readRptFile(bytes.left(n)), ELayoutFileError) << n;
}

// The end of Range is exclusive: the last version tested is 0xAA5D.
INSTANTIATE_TEST_SUITE_P(Versions, RptVersionTest, ::testing::Range(0xAA55, 0xAA5E));

TEST(LayoutFileTest, VersionsOutsideTheRangeAreRefused)
{
    // The neighbours just below and just above the accepted range, and zero.
    for (quint16 version : { quint16(0xAA54), quint16(0xAA5E), quint16(0) }) {
        QByteArray bytes = reporttest::handBuiltRpt(0xAA5D);
        // The version is stored low byte first, whatever the machine's own byte order.
        bytes[0] = char(version & 0xFF);
        bytes[1] = char(version >> 8);
        try {
            readRptFile(bytes);
            ADD_FAILURE() << version;
        } catch (const ELayoutFileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("从数据库中读取文件时错误!"));
        }
    }
}

// A file of another version or too short to carry one, read by each reader the
// way its users do: the sheet and the engine each say it in their own words
// (the sheet passes over a file too short to tell), and what they showed stays.
enum class Reader { SheetLayout, SheetPage, EngineLayout, EnginePage };

struct NotOurFileCase
{
    const char *name;
    Reader reader;
    QByteArray bytes;
    const char *shown; // "%1" is the file's path; empty: nothing is shown
};

// Needs at least two bytes. The array is taken by value, so the caller's bytes keep their version.
QByteArray withVersion(QByteArray bytes, quint16 version)
{
    qToLittleEndian(version, bytes.data());
    return bytes;
}

class NotOurFileTest : public ::testing::TestWithParam<NotOurFileCase>
{
};

// Sheet and engine first get a good layout, and the engine a good page as well. Then one reader is
// given the bad file, and both the messages and the complete state are compared with what is
// expected.
TEST_P(NotOurFileTest, IsRefusedInTheReadersWordsAndChangesNothing)
{
    const NotOurFileCase &c = GetParam();
    const QByteArray layoutBytes = reporttest::handBuiltRpt(0xAA5D);
    const QByteArray pageBytes = writePageFile(readRptFile(layoutBytes));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("其他.rpt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();

    QStringList shown;
    // Messages from the callbacks and texts of caught exceptions end up in one list, so a refusal
    // reported twice or not at all fails the test.
    const auto show = [&shown](const QString &text, const QString &) { shown << text; };
    ReportSheet sheet;
    sheet.OnMessage = show;
    TVantrelReportStyle engine;
    engine.OnMessage = show;
    sheet.setLayout(readRptFile(layoutBytes));
    engine.setLayout(readRptFile(layoutBytes));
    QFile pageFile(dir.filePath(QStringLiteral("1.Tmp")));
    ASSERT_TRUE(pageFile.open(QIODevice::WriteOnly));
    pageFile.write(pageBytes);
    // Closing flushes the bytes to disk before the engine opens the file by name.
    pageFile.close();
    engine.LoadTempFile(pageFile.fileName());

    // Writes everything the two objects hold into one byte string, so a change in any saved part
    // shows up in a single comparison.
    const auto state = [&] {
        return writeRptFile(sheet.layout()) + writeRptFile(engine.layout()) + writePageFile(engine.page());
    };
    const QByteArray before = state();
    try {
        switch (c.reader) {
        case Reader::SheetLayout:
            EXPECT_FALSE(sheet.LoadFromFile(path));
            break;
        case Reader::SheetPage:
            EXPECT_FALSE(sheet.LoadTempFile(path));
            break;
        case Reader::EngineLayout:
            engine.SetRptFileName(path); // the register's way in: it shows, never raises
            break;
        case Reader::EnginePage:
            // Unlike the other three ways in, this one raises, so the next line is reached only if
            // the page was accepted.
            engine.LoadTempFile(path);
            ADD_FAILURE() << "loaded";
            break;
        }
    } catch (const ELayoutFileError &e) {
        shown << e.message();
    }
    // An empty text means an empty list, not a list with one empty message. A text without %1
    // passes through arg() unchanged, with only a Qt warning.
    const QStringList expected = *c.shown ? QStringList { QString::fromUtf8(c.shown).arg(path) } : QStringList();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(state(), before);
}

QByteArray rpt(quint16 version)
{
    return withVersion(reporttest::handBuiltRpt(0xAA5D), version);
}

// A proper page in all but its version: 0xAA5D is right for a layout but is refused for a page.
QByteArray page(quint16 version)
{
    return withVersion(writePageFile(readRptFile(reporttest::handBuiltRpt(0xAA5D))), version);
}

// The one-byte files hold too little for a version, so the sheet returns false without a message.
// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, NotOurFileTest,
    ::testing::Values(
        NotOurFileCase { "SheetLayoutBelowTheVersions", Reader::SheetLayout, rpt(0xAA54),
            "打开文件错误,此文件不是Marivell报表文件 --%1" },
        NotOurFileCase { "SheetLayoutAboveTheVersions", Reader::SheetLayout, rpt(0xAA5E),
            "打开文件错误,此文件不是Marivell报表文件 --%1" },
        NotOurFileCase { "SheetLayoutOfOneByte", Reader::SheetLayout, QByteArray(1, '\x5D'), "" },
        NotOurFileCase { "SheetLayoutEmpty", Reader::SheetLayout, QByteArray(), "" },
        NotOurFileCase { "SheetPageOfALayoutVersion", Reader::SheetPage, page(0xAA5D), "打开临时文件错误!!!" },
        NotOurFileCase { "SheetPageOfOneByte", Reader::SheetPage, QByteArray(1, '\x5C'), "" },
        NotOurFileCase { "EngineLayoutBelowTheVersions", Reader::EngineLayout, rpt(0xAA54),
            "从数据库中读取文件时错误!" },
        NotOurFileCase { "EngineLayoutAboveTheVersions", Reader::EngineLayout, rpt(0xAA5E),
            "从数据库中读取文件时错误!" },
        NotOurFileCase { "EnginePageOfALayoutVersion", Reader::EnginePage, page(0xAA5D),
            "打开Marivell报表临时文件错误!!!" }),
    [](const auto &info) { return std::string(info.param.name); });

// The owned cell comes first in the file and names a cell of a line not yet read, so links cannot
// be settled line by line while reading.
TEST(LayoutFileTest, OwnerInALaterLineLoads)
{
    CellLinks owned;
    owned.ownerLine = 1;
    owned.ownerCell = 0;
    CellLinks owner;
    owner.owned = { { 0, 0 } };
    const ReportLayout layout = readRptFile(reporttest::rptWithLinks({ { owned }, { owner } }));
    EXPECT_EQ(layout.lines[0]->Cells[0]->OwnerCell, layout.lines[1]->Cells[0]);
}

TEST(LayoutFileTest, DamagedMergesAreRefused)
{
    // A cell that is its own owner and lists itself. Links are given as line, then cell, both from
    // 0.
    CellLinks self;
    self.ownerLine = 0;
    self.ownerCell = 0;
    self.owned = { { 0, 0 } };
    CellLinks a;
    a.ownerLine = 1;
    a.ownerCell = 0;
    a.owned = { { 1, 0 } };
    CellLinks b;
    b.ownerLine = 0;
    b.ownerCell = 0;
    b.owned = { { 0, 0 } };
    CellLinks owner;
    owner.owned = { { 1, 0 } };
    CellLinks ownedTwice;
    ownedTwice.ownerLine = 0;
    ownedTwice.ownerCell = 0;
    CellLinks secondOwner;
    secondOwner.owned = { { 1, 0 } };
    CellLinks outOfRange;
    outOfRange.ownerLine = 5;
    outOfRange.ownerCell = 0;
    // Lists a cell that does not name it back; a merge must be recorded on both sides.
    CellLinks listedOnly;
    listedOnly.owned = { { 1, 0 } };
    // The outer list of each case is the lines, the inner one the cells of a line.
    const QList<QList<QList<CellLinks>>> cases = {
        { { self } },
        { { a }, { b } },
        { { owner, secondOwner }, { ownedTwice } },
        { { outOfRange } },
        { { listedOnly }, { CellLinks() } },
    };
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_THROW(readRptFile(reporttest::rptWithLinks(cases[i])), ELayoutFileError) << i;
}

TEST(LayoutFileTest, CountsOutOfRangeAreRefused)
{
    const QByteArray good = reporttest::rptWithLinks({ { CellLinks() } });
    // The line count sits after the 2-byte version and 20 int32 values of the head.
    const qsizetype lineCountAt = 2 + 4 * 5 + 4 * 10 + 1 + 4 + 8 + 4;
    // A negative count, and two that promise far more lines than the file has bytes for.
    for (qint32 bad : { -1, 1000000, 0x7FFFFFFF }) {
        QByteArray bytes = good;
        qToLittleEndian(bad, bytes.data() + lineCountAt);
        EXPECT_THROW(readRptFile(bytes), ELayoutFileError) << bad;
    }
    QByteArray cells = good;
    // The first line's cell count follows the line count directly, four bytes on.
    qToLittleEndian(qint32(-5), cells.data() + lineCountAt + 4);
    EXPECT_THROW(readRptFile(cells), ELayoutFileError);
}

TEST(LayoutFileTest, OverlongTextIsRefusedBothWays)
{
    QByteArray bytes = reporttest::rptWithLinks({ { CellLinks() } });
    // The first line's band name is the first text: replace its count with 5001.
    const qsizetype bandAt = 2 + 4 * 5 + 4 * 10 + 1 + 4 + 8 + 4 + 4 + 4;
    qToLittleEndian(qint32(5001), bytes.data() + bandAt);
    EXPECT_THROW(readRptFile(bytes), ELayoutFileError);

    // Writing keeps the same limit as reading, and it counts bytes, not characters: 5001 letters
    // of one byte are one too many, while 2500 characters of two bytes just fit.
    ReportLayout layout = LayoutBuilder(400, 400, 10, 0, 0).line(QString(), { textCell(QString(5001, u'x'), 100) }).take();
    EXPECT_THROW(writeRptFile(layout), ELayoutFileError);
    layout.lines[0]->Cells[0]->CellText = QString(2500, u'汉'); // 5000 GBK bytes
    EXPECT_NO_THROW(writeRptFile(layout));
}

TEST(LayoutFileTest, PageFilesRoundTrip)
{
    const ReportLayout layout = readRptFile(reporttest::handBuiltRpt(0xAA5D));
    const QByteArray page = writePageFile(layout);
    const ReportLayout back = readPageFile(page);
    // Writing the page read back must give the same bytes, which also covers fields not checked
    // one by one below.
    EXPECT_EQ(writePageFile(back), page);
    EXPECT_EQ(back.lines[0]->Cells[0]->CellText, QStringLiteral("商品清单"));
    EXPECT_TRUE(back.lines[0]->BandProPerty.isEmpty()); // pages hold no band names
    EXPECT_EQ(back.lines[1]->Cells[0]->OwnerCell, back.lines[0]->Cells[0]);
    QByteArray wrong = page;
    // The low byte of layout version 0xAA5D; the page reader must not take such a file.
    wrong[0] = char(0x5D);
    try {
        readPageFile(wrong);
        ADD_FAILURE();
    } catch (const ELayoutFileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("打开Marivell报表临时文件错误!!!"));
    }
}

// A page file is the engine's own: a filled cell keeps every character and any length.
TEST(LayoutFileTest, PageFilesKeepEveryCharacterOfAnyLength)
{
    const QString texts[] = {
        QStringLiteral("한국라면"),
        QStringLiteral("Coca-Cola® Zero™"),
        QStringLiteral("草莓😀味"),
        QString(3000, u'汉') + QStringLiteral("尾"), // over 5000 bytes in any encoding
        QStringLiteral("?"),
        QString(),
    };
    // The real question mark must come back as itself. The null string may come back as an empty
    // one, since QString compares the two as equal.
    for (const QString &text : texts) {
        ReportLayout layout = LayoutBuilder(400, 400, 10, 0, 0).line(QString(), { textCell(text, 100) }).take();
        const ReportLayout back = readPageFile(writePageFile(layout));
        EXPECT_EQ(back.lines[0]->Cells[0]->CellText, text) << qPrintable(text.left(20));
    }
}

// A layout file is kept in GBK for the programs that read it: a character it cannot hold is
// refused by name, and the file on disk stays as it was.
TEST(LayoutFileTest, LayoutFilesRefuseWhatGbkCannotHoldNamingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ticket.Rpt"));
    // The content need not be a layout: it only serves to show whether the file was touched.
    writeFileAtomically(path, QByteArray("old"));
    // The character named is the first that does not fit: ® comes before ™. The emoji is named by
    // its full code point, not by one of its two UTF-16 halves.
    const struct
    {
        QString text;
        QString named;
    } cases[] = {
        { QStringLiteral("한국라면"), QStringLiteral("“한”(U+D55C)") },
        { QStringLiteral("Coca-Cola® Zero™"), QStringLiteral("“®”(U+00AE)") },
        { QStringLiteral("草莓😀味"), QStringLiteral("“😀”(U+1F600)") },
    };
    for (const auto &c : cases) {
        ReportLayout layout = LayoutBuilder(400, 400, 10, 0, 0).line(QString(), { textCell(c.text, 100) }).take();
        try {
            // The layout is encoded before writeFileAtomically is entered, so the exception comes
            // before the file is opened.
            writeFileAtomically(path, writeRptFile(layout));
            ADD_FAILURE() << qPrintable(c.text);
        } catch (const ELayoutFileError &e) {
            EXPECT_TRUE(e.message().contains(c.named)) << qPrintable(e.message());
        }
        EXPECT_EQ(readFileBytes(path), QByteArray("old"));
    }
    // The euro sign and a real question mark both fit, so a "?" in the text must not be mistaken
    // for a failed conversion.
    ReportLayout kept = LayoutBuilder(400, 400, 10, 0, 0).line(QString(), { textCell(QStringLiteral("€汉?"), 100) }).take();
    EXPECT_EQ(readRptFile(writeRptFile(kept)).lines[0]->Cells[0]->CellText, QStringLiteral("€汉?"));
}

// A picture cell with no bytes is written with an empty bitmap, which still starts with the BMP
// mark "BM" and can be saved again as a page.
TEST(LayoutFileTest, PictureCellWithoutPictureSavesAnEmptyOne)
{
    CellSpec picture = textCell(QString(), 100);
    picture.type = IsBmp;
    ReportLayout layout = LayoutBuilder(400, 400, 10, 0, 0).line(QString(), { picture }).take();
    const ReportLayout back = readRptFile(writeRptFile(layout));
    EXPECT_EQ(back.lines[0]->Cells[0]->CellType, IsBmp);
    EXPECT_TRUE(back.lines[0]->Cells[0]->CellBitmap.startsWith("BM"));
    EXPECT_NO_THROW(writePageFile(back));
}

TEST(LayoutFileTest, SavingIsAtomicAndOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ticket.Rpt"));
    writeFileAtomically(path, QByteArray("old"));
    // Group and others must not be able to read the file, nor others to write it.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    ReportLayout bad = LayoutBuilder(400, 400, 10, 0, 0).line(QString(), { textCell(QString(6000, u'x'), 100) }).take();
    EXPECT_THROW(writeFileAtomically(path, writeRptFile(bad)), ELayoutFileError);
    EXPECT_EQ(readFileBytes(path), QByteArray("old"));
    // A missing folder is an error and is not created.
    EXPECT_THROW(writeFileAtomically(dir.filePath(QStringLiteral("missing/x.rpt")), QByteArray("x")), ELayoutFileError);
    // After both failed saves the listing shows the one good file and no leftover beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ QStringLiteral("Ticket.Rpt") }));
}

// The good layout is loaded first, so that there is something to keep when the next two files
// fail.
TEST(LayoutFileTest, DamagedFileKeepsTheEnginesLayout)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.rpt"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.rpt"));
    writeFileAtomically(good, reporttest::handBuiltRpt(0xAA5D));
    writeFileAtomically(damaged, reporttest::handBuiltRpt(0xAA5D).left(300));
    TVantrelReportStyle engine;
    QStringList messages;
    engine.OnMessage = [&](const QString &text, const QString &) { messages.append(text); };
    engine.SetRptFileName(good);
    ASSERT_EQ(engine.layout().lines.size(), 2u);
    engine.SetRptFileName(damaged);
    // The file name moves on to the damaged file even though the layout shown is still that of the
    // good one.
    EXPECT_EQ(engine.ReportFile(), damaged);
    EXPECT_EQ(engine.layout().lines.size(), 2u);
    EXPECT_EQ(engine.layout().lines[0]->Cells[0]->CellText, QStringLiteral("商品清单"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("报表文件已损坏")));
    engine.SetRptFileName(dir.filePath(QStringLiteral("missing.rpt")));
    EXPECT_EQ(engine.layout().lines.size(), 2u);
    // A missing file keeps the layout too, but adds no message: the count stays at the one from
    // the damaged file.
    EXPECT_EQ(messages.size(), 1);
}

} // namespace

namespace {

// Damaged copies of real files: every one is either read whole or refused as
// damaged, and whatever is read writes back to bytes that read the same again.
TEST(LayoutFileTest, MutatedFilesAreReadOrRefusedNeverHalfRead)
{
    // A fixed seed makes each run produce the same damage, so a failing round can be repeated. The
    // unsigned arithmetic wraps at 32 bits by definition, and the shift drops the low bits, which
    // repeat soonest in such a generator.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (quint16 version : { quint16(0xAA55), quint16(0xAA5C), quint16(0xAA5D) }) {
        const QByteArray original = reporttest::handBuiltRpt(version);
        for (int round = 0; round < 600; ++round) {
            QByteArray bytes = original;
            const int changes = 1 + int(next() % 4);
            for (int c = 0; c < changes; ++c) {
                // Starts at 2 to leave the version intact; otherwise many rounds would end at the
                // version check and never reach the fields behind it.
                const qsizetype at = 2 + qsizetype(next() % quint32(bytes.size() - 2));
                // A random byte, all bits set, or the top bit flipped. In the high byte of a
                // count, the last two can turn a small number negative.
                const quint32 kind = next() % 3;
                if (kind == 0)
                    bytes[at] = char(next());
                else if (kind == 1)
                    bytes[at] = char(0xFF);
                else
                    bytes[at] = char(bytes[at] ^ 0x80);
            }
            try {
                const ReportLayout layout = readRptFile(bytes);
                // Compared with a second writing and not with the damaged bytes, because saving
                // resets the zoom and so may rightly differ from the input.
                const QByteArray again = writeRptFile(layout, layout.version);
                const ReportLayout reread = readRptFile(again);
                EXPECT_EQ(writeRptFile(reread, reread.version), again) << round;
            } catch (const ELayoutFileError &) {
            }
        }
    }
}

} // namespace
