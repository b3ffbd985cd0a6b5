/*
 * Checks that a workbook comes through its own binary format, .xlsx and tabbed text with its
 * contents intact, that HTML is written as expected, and that unusable input is refused. The
 * shared builder fill makes the reference book; tests save it, load the result into a second
 * TF1Book and compare cells, formats or bytes. Malformed input comes from withFirstSheet, which
 * edits one sheet inside real workbook bytes, and from xlsxWithSheet, which wraps sheet XML in a
 * zip built by storedZip. Refusal means an EF1BookError, and several tests first put "keep" in A1
 * to show that a failed load leaves the book as it was.
 */
#include <QCborArray>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/sheet/f1book.h"
#include "platform/text/gbk.h"
#include "support/specialfiles.h"

using namespace platform;

namespace {

// A workbook with something of everything the format keeps.
void fill(TF1Book &b)
{
    // SetEntryRC reads its text as typed input, so the text decides the kind of cell: the
    // apostrophe in "'007" makes it text and is not shown, "2024-03-05" becomes a date and "TRUE"
    // a logical value.
    b.SetEntryRC(1, 1, "名称");
    b.SetEntryRC(1, 2, "金额");
    b.SetEntryRC(1, 3, "日期");
    b.SetEntryRC(2, 1, "'007");
    b.SetNumberRC(2, 2, 1234.5678);
    b.SetEntryRC(2, 3, "2024-03-05");
    // Angle brackets, the ampersand and quotes have a meaning in XML and HTML, so this cell shows
    // whether the writers escape them.
    b.SetEntryRC(3, 1, "a<b>&\"c\"");
    // With the two-decimal format set below, -0.125 shows as -0.13, so it tests the rounding of a
    // half as well as the red section for negative numbers.
    b.SetNumberRC(3, 2, -0.125);
    b.SetEntryRC(3, 3, "TRUE");
    b.SetEntryRC(4, 2, "=SUM(B2:B3)");
    // Formatting calls act on the current selection, so each SetSelection must come before the
    // calls meant for its range.
    b.SetSelection(1, 1, 1, 3);
    b.SetFontBold(true);
    // Colours keep red in the low byte: 0x00FFFF is red 255, green 255, blue 0, the yellow that
    // the HTML test expects as #ffff00.
    b.SetPattern(1, 0x00FFFF, 0x00FFFF);
    b.SetBorder(1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    b.SetSelection(2, 2, 3, 2);
    b.SetNumberFormat("#,##0.00;[Red]-#,##0.00");
    b.SetHAlign(F1HAlignRight);
    b.SetSelection(2, 3, 2, 3);
    b.SetNumberFormat("yyyy-mm-dd");
    // Heights are in twips, twenty to a point: 600 is the 30 points that the openpyxl test reads
    // back.
    b.SetRowHeight(1, 600);
    b.SetColWidth(1, 2400);
    b.SetPrintArea("$A$1:$C$4");
    b.SetPrintTitles("$1:$1");
    b.SetPrintHeader("&C&A");
    b.SetPrintFooter("第&P页");
    b.SetPrintLeftMargin(0.5);
    b.SetPrintScale(85);
    b.AddRowPageBreak(3);
    b.SetFixedCols(1);
    // Selections are saved with the sheet. Two ranges are left here, after the formatting, so that
    // a reload has more than one to restore.
    b.SetSelection(2, 2, 3, 2);
    b.AddSelection(5, 1, 6, 2);
    // The second sheet gets one cell, then sheet 1 is made current again because the tests read
    // cells without choosing a sheet first.
    b.InsertSheets(2, 1);
    b.SetSheet(2);
    b.SetEntryRC(1, 1, "second");
    b.SetSheet(1);
}

TEST(SheetFiles, OwnFormatReloadsByteStable)
{
    TF1Book a;
    fill(a);
    const QByteArray first = a.SaveToBytes(F1FileFormulaOne5);
    TF1Book b;
    b.LoadFromBytes(first);
    // The book was saved under one type constant and is saved again under the other; equal bytes
    // show that both give the same format and that loading lost nothing the format stores.
    EXPECT_EQ(b.SaveToBytes(F1FileFormulaOne), first);
    EXPECT_TRUE(b.workbook().sheets == a.workbook().sheets);
    EXPECT_TRUE(b.workbook().switches == a.workbook().switches);
    EXPECT_EQ(b.TextRC(2, 2), "1,234.57");
    EXPECT_EQ(b.TextRC(2, 3), "2024-03-05");
    EXPECT_EQ(b.SelectionCount(), 2);
    EXPECT_EQ(b.PrintTitles(), "$1:$1");
    EXPECT_EQ(b.NumSheets(), 2);

    // Through a file too; the data comes back the same.
    QTemporaryDir dir;
    const QString path = dir.filePath("月报.vts");
    b.WriteEx(path, F1FileFormulaOne);
    // The saved file must be readable by its owner and closed to group and others.
    const auto perms = QFile::permissions(path);
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                          | QFileDevice::WriteOther));
    TF1Book c;
    c.ReadEx(path);
    EXPECT_EQ(c.SaveToBytes(F1FileFormulaOne5), first);
}

TEST(SheetFiles, DamagedOwnFormatIsRefusedAndNothingChanges)
{
    TF1Book a;
    fill(a);
    const QByteArray good = a.SaveToBytes(F1FileFormulaOne5);
    TF1Book b;
    b.SetEntryRC(1, 1, "keep");
    QByteArray wrongVersion = good;
    // Byte 9 is the last of the ten that withFirstSheet treats as magic and version, so the body
    // behind it stays intact.
    wrongVersion[9] = 9;
    QByteArray badStyle = good;
    // The replacement is seven bytes long like "General", so the CBOR string length stays right
    // and only the text encoding is broken.
    badStyle.replace("General", "Genera\xFF"); // not UTF-8 any more
    // The four cases are a body cut in half, a wrong version, a head with no body, and bad text
    // inside otherwise well-formed CBOR.
    for (const QByteArray &bad : {good.left(good.size() / 2), wrongVersion, good.left(10), badStyle}) {
        EXPECT_THROW(b.LoadFromBytes(bad), EF1BookError);
        EXPECT_EQ(b.TextRC(1, 1), "keep");
    }
}

// Our workbook bytes with the first sheet's CBOR array changed by edit (see docs/sheet.md).
QByteArray withFirstSheet(const QByteArray &book, const std::function<void(QCborArray &)> &edit)
{
    constexpr int kHead = 10; // magic and version
    QCborArray root = QCborValue::fromCbor(book.mid(kHead)).toArray();
    QCborArray sheets = root.at(2).toArray();
    QCborArray sheet = sheets.at(0).toArray();
    edit(sheet);
    // toArray returns a copy, so the edit has to be put back from the inside out, sheet into
    // sheets and sheets into root, or the bytes would come out unchanged.
    sheets[0] = sheet;
    root[2] = sheets;
    return book.left(kHead) + QCborValue(root).toCbor();
}
// Positions within a sheet's CBOR array. They must follow the order in which the format writes its
// fields, or the tests below would damage some other field.
constexpr int kSheetSelection = 5;
constexpr int kSheetRows = 14;

// An .xlsx of stored members, as small as a reader accepts: one sheet with the given rows.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>> &members)
{
    // Zip numbers are little-endian: u16 puts the low byte first and u32 the low half first, so
    // 0x04034b50 comes out as the bytes 50 4B 03 04, "PK" and two more.
    const auto u16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](QByteArray &out, quint32 v) { u16(out, quint16(v & 0xFFFF)); u16(out, quint16(v >> 16)); };
    QByteArray zip, central;
    for (const auto &[name, data] : members) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        // The central directory has to point at the start of the local header, so the offset is
        // taken before anything of this member is appended.
        const quint32 offset = quint32(zip.size());
        // The local header and the central entry share most of their fields, so one pass writes
        // both; the branches add what only the central one has.
        for (QByteArray *out : {&zip, &central}) {
            const bool local = out == &zip;
            u32(*out, local ? 0x04034b50 : 0x02014b50);
            if (!local)
                u16(*out, 20);
            // Version 2.0, no flags, method 0 for stored, and an empty time and date.
            for (quint16 v : {20, 0, 0, 0, 0})
                u16(*out, v);
            u32(*out, crc);
            // Compressed and plain size are the same number because stored data is not packed.
            u32(*out, quint32(data.size()));
            u32(*out, quint32(data.size()));
            u16(*out, quint16(name.size()));
            u16(*out, 0);
            if (!local) {
                for (quint16 v : {0, 0, 0})
                    u16(*out, v);
                u32(*out, 0);
                u32(*out, offset);
            }
            out->append(name);
        }
        // The data follows the local header directly and goes into zip alone, after the inner loop
        // has finished both headers.
        zip.append(data);
    }
    const quint32 centralAt = quint32(zip.size());
    zip.append(central);
    u32(zip, 0x06054b50);
    // The end record gives two disk numbers, then the member count twice, for this disk and in
    // total, followed by the directory's size and position and an empty comment.
    const quint16 count = quint16(members.size());
    for (quint16 v : {quint16(0), quint16(0), count, count})
        u16(zip, v);
    u32(zip, quint32(central.size()));
    u32(zip, centralAt);
    u16(zip, 0);
    return zip;
}

QByteArray xlsxWithSheet(const QByteArray &sheetXml)
{
    // A reader gets from the workbook to the sheet by way of rId1 in the relationships member, so
    // the id must match in both and the target must name the third member.
    return storedZip({
        {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", "<worksheet>" + sheetXml + "</worksheet>"},
    });
}

TEST(SheetFiles, TooFewBytesForAWorkbookAreRefusedUnlessTextIsAsked)
{
    QTemporaryDir dir;
    // Nothing at all, plain text, a magic without its version and a bare zip signature: each is
    // too short to be a workbook, and none may be taken for text by default.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("1"), QByteArray("a\tb"), QByteArray("TVSHEET"),
                                    QByteArray("PK\x03\x04", 4)}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString path = dir.filePath("short.vts");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TF1Book b;
        b.SetEntryRC(1, 1, "keep");
        // The same bytes are tried with the type left open, through a file and with the type
        // named, since each way in must refuse them.
        EXPECT_THROW(b.LoadFromBytes(bytes), EF1BookError);
        EXPECT_THROW(b.ReadEx(path), EF1BookError);
        EXPECT_THROW(b.LoadFromBytes(bytes, F1FileFormulaOne5), EF1BookError);
        EXPECT_EQ(b.TextRC(1, 1), "keep");
    }
    // Asked for text, a short or empty file is a short or empty sheet.
    TF1Book b;
    b.SetEntryRC(1, 1, "gone");
    // A successful load replaces the book, so "gone" must not survive the two loads that follow.
    b.LoadFromBytes("a\tb", F1FileTabbedText);
    EXPECT_EQ(b.TextRC(1, 2), "b");
    const QString empty = dir.filePath("empty.txt");
    // The temporary QFile creates the file and closes it at the end of the statement, leaving zero
    // bytes on disk.
    QFile(empty).open(QIODevice::WriteOnly);
    b.ReadEx(empty, F1FileTabbedTextValuesOnly);
    EXPECT_EQ(b.TextRC(1, 1), "");
    // An empty sheet still reports row 1 as its last row, not 0.
    EXPECT_EQ(b.LastRow(), 1);
}

TEST(SheetFiles, ASelectionTakesOnlyIntegersInRange)
{
    TF1Book a;
    a.SetEntryRC(1, 1, "x");
    const QByteArray good = a.SaveToBytes(F1FileFormulaOne5);
    const auto withSelection = [&](const QCborArray &sel) {
        return withFirstSheet(good, [&](QCborArray &sheet) { sheet[kSheetSelection] = sel; });
    };
    TF1Book b;
    // A valid selection goes through the same edit first, so the refusals below are due to the
    // values and not to the rebuilt bytes. The first number is the start row and the last the end
    // column.
    b.LoadFromBytes(withSelection({2, 3, 4, 5}));
    EXPECT_EQ(b.SelectionEx(0).StartRow, 2);
    EXPECT_EQ(b.SelectionEx(0).EndCol, 5);
    b.SetEntryRC(1, 1, "keep");
    // Even 2.0 is refused: toCbor keeps it a floating-point number, and the field takes integers
    // only. The others are fractions, values beyond an int, and NaN, which no range comparison can
    // place.
    const QCborArray bad[] = {
        {2.0, 3, 4, 5},
        {2, 1.5, 4, 5},
        {2, 3, 1e300, 5},
        {2, 3, 4, -1e300},
        {2, 3, 4, qQNaN()},
        {qint64(1) << 32 | 2, 3, 4, 5}, // would wrap to row 2
        {2, 3, 4, qint64(1) << 40},
    };
    for (const QCborArray &sel : bad) {
        SCOPED_TRACE(QCborValue(sel).toDiagnosticNotation().toStdString());
        EXPECT_THROW(b.LoadFromBytes(withSelection(sel)), EF1BookError);
        EXPECT_EQ(b.TextRC(1, 1), "keep");
    }
}

// 1,000 rows with one cell each at column 16,000: a few KB that would take hundreds of MB
// as rows of slots.
TEST(SheetFiles, CellsFarOutOfProportionToTheirNumberAreRefused)
{
    TF1Book a;
    a.SetEntryRC(1, 1, "x");
    const QByteArray small = a.SaveToBytes(F1FileFormulaOne5);
    const auto ownWithRows = [&](int rows, int col) {
        return withFirstSheet(small, [&](QCborArray &sheet) {
            QCborArray all;
            for (int r = 1; r <= rows; ++r) {
                // Rows lie flat in the array, a row number followed by the array of that row's
                // cells. The cell's value is its row number, which the last part of the test reads
                // back.
                all.append(r);
                all.append(QCborArray{col, 1, double(r), 0});
            }
            sheet[kSheetRows] = all;
        });
    };
    const auto xlsxWithRows = [&](int rows, const QByteArray &colName) {
        QByteArray xml = "<sheetData>";
        for (int r = 1; r <= rows; ++r)
            xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"" + colName + QByteArray::number(r) + "\"><v>"
                + QByteArray::number(r) + "</v></c></row>";
        return xlsxWithSheet(xml + "</sheetData>");
    };
    // Column letters count in base 26 with A as 1: W is 23, Q is 17 and J is 10, so 23 * 676 + 17
    // * 26 + 10 = 16,000. With 1,000 rows that would be 16 million slots.
    const QByteArray hostile[] = {ownWithRows(1000, 16000), xlsxWithRows(1000, "WQJ")}; // WQJ is column 16,000
    for (const QByteArray &bytes : hostile) {
        SCOPED_TRACE(bytes.left(4).toStdString());
        // Keeps the premise true: the input itself is small, so a limit on file size alone would
        // not stop it.
        EXPECT_LT(bytes.size(), 64 * 1024);
        TF1Book b;
        b.SetEntryRC(1, 1, "keep");
        EXPECT_THROW(b.LoadFromBytes(bytes), EF1BookError);
        EXPECT_EQ(b.TextRC(1, 1), "keep");
    }
    // A few cells far out still read: the allowance is about memory, not about columns.
    for (const QByteArray &bytes : {ownWithRows(40, 16000), xlsxWithRows(40, "WQJ")}) {
        // Forty rows reach column 16,000 too, 640,000 slots in all, and must load; the limit
        // therefore lies somewhere between that and 16 million.
        TF1Book b;
        b.LoadFromBytes(bytes);
        EXPECT_EQ(b.NumberRC(40, 16000), 40);
        EXPECT_EQ(b.LastCol(), 16000);
    }
}

// Sizes in an .xlsx are text: a huge or odd one is clamped, not converted into nonsense.
TEST(SheetFiles, XlsxSizesOutOfRangeAreClamped)
{
    TF1Book b;
    // Widths end at 65535 and heights at 8192, with 0 as the lower end. "nan" needs its own care,
    // since it compares false with both bounds and has no integer value; here it becomes 0.
    b.LoadFromBytes(xlsxWithSheet(R"(<sheetFormatPr defaultRowHeight="1e300"/><cols><col min="1" max="1" width="1e300"/>)"
                                  R"(<col min="2" max="2" width="-1e300"/><col min="3" max="3" width="nan"/></cols>)"
                                  R"(<sheetData><row r="1" customHeight="1" ht="1e300"><c r="A1"><v>1</v></c></row>)"
                                  R"(<row r="2" customHeight="1" ht="-5"><c r="A2"><v>2</v></c></row></sheetData>)"));
    EXPECT_EQ(b.ColWidth(1), 65535);
    EXPECT_EQ(b.ColWidth(2), 0);
    EXPECT_EQ(b.ColWidth(3), 0);
    EXPECT_EQ(b.RowHeight(1), 8192);
    EXPECT_EQ(b.RowHeight(2), 0);
    EXPECT_EQ(b.RowHeight(3), 8192); // the default height
}

TEST(SheetFiles, FailedWriteRaisesAndKeepsTheOldFile)
{
    TF1Book b;
    b.SetEntryRC(1, 1, "x");
    QTemporaryDir dir;
    // The directory does not exist, so the file cannot be created and the failure must surface as
    // the book's own exception.
    EXPECT_THROW(b.WriteEx(dir.filePath("missing/dir/a.vts"), F1FileFormulaOne), EF1BookError);
    // Type 7 is not one the writer accepts. It must be refused without leaving an empty a.vts
    // behind, which the next line checks.
    EXPECT_THROW(b.WriteEx(dir.filePath("a.vts"), 7), EF1BookError);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.vts")));
}

// Save As onto a device: written into it, never replaced by a file; a full one is a failure.
TEST(SheetFiles, ADeviceIsWrittenInPlace)
{
    TF1Book b;
    b.SetEntryRC(1, 1, "x");
    QTemporaryDir dir;
    const QString null = testsupport::nullDevice(dir.path());
    const QString full = testsupport::fullDevice(dir.path());
    if (null.isEmpty() || full.isEmpty())
        GTEST_SKIP() << "no device node can be made or used safely here";
    // Writing to a temporary file and renaming it over the target would put a regular file in the
    // node's place, so a device needs its own path through the writer.
    b.WriteEx(null, F1FileFormulaOne);
    EXPECT_THROW(b.WriteEx(full, F1FileTabbedText), EF1BookError);
    EXPECT_TRUE(testsupport::isCharacterDevice(null));
    EXPECT_TRUE(testsupport::isCharacterDevice(full));
}

// Reads an .xlsx with Python's openpyxl, a reader that shares nothing with ours.
QJsonObject readWithOpenpyxl(const QString &path)
{
    // The script prints one JSON object: sheet names, the first sheet's filled cells with value,
    // number format and boldness, and some page settings. Dates are turned into text because json
    // cannot write them.
    const char *script = R"(
import json, sys, datetime
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "cells": {}}
ws = wb.worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.strftime("%Y-%m-%d")
        out["cells"][c.coordinate] = {"v": v, "f": c.number_format, "b": bool(c.font.b)}
out["print_area"] = ws.print_area
out["print_titles"] = ws.print_title_rows
out["height1"] = ws.row_dimensions[1].height
print(json.dumps(out))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // A Python that does not start, a run over 60 seconds and a failing script all end here, and
    // the caller sees an "error" key with whatever was written to stderr.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QJsonObject{{"error", QString::fromUtf8(p.readAllStandardError())}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

TEST(SheetFiles, XlsxReadsBackInAnIndependentReader)
{
    // execute returns a negative number when the program cannot be started, so a machine without
    // Python skips the test as well.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps)";
    TF1Book b;
    fill(b);
    QTemporaryDir dir;
    // The name asks for .xls, but the file must appear with the extension of what it really holds.
    b.WriteEx(dir.filePath("report.xls"), F1FileExcel); // written as .xlsx
    ASSERT_TRUE(QFile::exists(dir.filePath("report.xlsx")));
    const QJsonObject o = readWithOpenpyxl(dir.filePath("report.xlsx"));
    ASSERT_FALSE(o.contains("error")) << o.value("error").toString().toStdString();
    const QJsonObject cells = o.value("cells").toObject();
    EXPECT_EQ(o.value("sheets").toArray().size(), 2);
    EXPECT_EQ(cells.value("A1").toObject().value("v").toString(), "名称");
    EXPECT_TRUE(cells.value("A1").toObject().value("b").toBool());
    EXPECT_EQ(cells.value("A2").toObject().value("v").toString(), "007");
    EXPECT_DOUBLE_EQ(cells.value("B2").toObject().value("v").toDouble(), 1234.5678);
    EXPECT_EQ(cells.value("B2").toObject().value("f").toString(), "#,##0.00;[Red]-#,##0.00");
    EXPECT_DOUBLE_EQ(cells.value("B3").toObject().value("v").toDouble(), -0.125);
    // A date is stored as a number, and openpyxl hands back a datetime only because the cell's
    // format is a date format, so this checks both.
    EXPECT_EQ(cells.value("C2").toObject().value("v").toString(), "2024-03-05");
    EXPECT_EQ(cells.value("C2").toObject().value("f").toString(), "yyyy-mm-dd");
    EXPECT_EQ(cells.value("A3").toObject().value("v").toString(), "a<b>&\"c\"");
    EXPECT_TRUE(cells.value("C3").toObject().value("v").toBool());
    EXPECT_EQ(cells.value("B4").toObject().value("v").toString(), "=SUM(B2:B3)");
    EXPECT_EQ(o.value("print_area").toArray().first().toString(), "$A$1:$C$4");
    EXPECT_EQ(o.value("print_titles").toString(), "$1:$1");
    EXPECT_DOUBLE_EQ(o.value("height1").toDouble(), 30.0);
}

TEST(SheetFiles, XlsxReadsBackInOurReader)
{
    TF1Book b;
    fill(b);
    TF1Book c;
    c.LoadFromBytes(b.SaveToBytes(F1FileExcel));
    EXPECT_EQ(c.NumSheets(), 2);
    EXPECT_EQ(c.SheetName(1), "Sheet1");
    for (int r = 1; r <= 4; ++r)
        for (int col = 1; col <= 3; ++col) {
            // Comparing the text as shown covers value and format together; the type tells apart
            // cells that merely look alike, such as a text 007 and a number.
            EXPECT_EQ(c.TextRC(r, col), b.TextRC(r, col)) << r << "," << col;
            EXPECT_EQ(c.TypeRC(r, col), b.TypeRC(r, col)) << r << "," << col;
        }
    c.SetSelection(2, 2, 2, 2);
    EXPECT_EQ(c.NumberFormat(), "#,##0.00;[Red]-#,##0.00");
    EXPECT_EQ(c.HAlign(), F1HAlignRight);
    EXPECT_EQ(c.RowHeight(1), 600);
    // An .xlsx gives column widths in characters, not twips, so the conversion there and back may
    // be off by a little.
    EXPECT_NEAR(c.ColWidth(1), 2400, 20);
    c.SetSheet(2);
    EXPECT_EQ(c.TextRC(1, 1), "second");
}

// Control characters travel in the file format's _xHHHH_ escape and come back
// as the characters; an underscore sequence of the text itself stays.
TEST(SheetFiles, XlsxEscapedCharactersReadBack)
{
    // XML readers turn a raw carriage return into a line feed, and XML 1.0 does not allow U+0001
    // at all, so both need the escape. A typed "_x000D_" looks just like one, so the writer must
    // mark it or it would come back as a carriage return.
    const QStringList texts{ QStringLiteral("行一\r\n行二"), QStringLiteral("a\rb"), QStringLiteral("tab\there"),
        QStringLiteral("\x01\x1F"), QStringLiteral("_x000D_ as typed"), QStringLiteral("_x12_"), QStringLiteral("__x") };
    TF1Book b;
    for (int i = 0; i < texts.size(); ++i)
        b.SetTextRC(i + 1, 1, texts[i]);
    TF1Book c;
    c.LoadFromBytes(b.SaveToBytes(F1FileExcel));
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(c.TextRC(i + 1, 1), texts[i]) << i;
}

TEST(SheetFiles, DamagedXlsxIsRefused)
{
    TF1Book b;
    fill(b);
    QByteArray x = b.SaveToBytes(F1FileExcel);
    TF1Book c;
    // The zip's end record is 22 bytes long, so cutting 30 removes it along with the tail of the
    // directory.
    EXPECT_THROW(c.LoadFromBytes(x.left(x.size() - 30)), EF1BookError);
    // Damage the first sheet's compressed data (after its local header and name).
    const qsizetype at = x.indexOf("xl/worksheets/sheet1.xml") + 24 + 40;
    // The name is 24 characters long, and 40 more bytes lead into the packed data. XOR with 0x55
    // changes a byte whatever it held, so either unpacking or the checksum has to fail.
    x[at] = char(x[at] ^ 0x55);
    x[at + 1] = char(x[at + 1] ^ 0x55);
    EXPECT_THROW(c.LoadFromBytes(x), EF1BookError);
}

TEST(SheetFiles, TabTextShownOrValuesInGbkAndBack)
{
    TF1Book b;
    fill(b);
    const QString shown = fromGbk(b.SaveToBytes(F1FileTabbedText));
    const QString values = fromGbk(b.SaveToBytes(F1FileTabbedTextValuesOnly));
    // Shown text follows the number formats. Values-only text gives the bare number, so the date
    // becomes its day serial, 45356 for 2024-03-05.
    EXPECT_TRUE(shown.startsWith("名称\t金额\t日期\r\n007\t1,234.57\t2024-03-05\r\n")) << shown.toStdString();
    EXPECT_TRUE(values.startsWith("名称\t金额\t日期\r\n007\t1234.5678\t45356\r\n")) << values.toStdString();
    EXPECT_TRUE(shown.contains("a<b>&\"c\"\t-0.13\tTRUE\r\n"));

    // Read back: GBK or UTF-8, each field as typed.
    TF1Book c;
    // The quoted field holds a line break yet stays one cell, "1,200" becomes the number 1200, and
    // the apostrophe makes 12 a text.
    c.LoadFromBytes(toGbk("品名\t数量\r\n\"多行\n文字\"\t1,200\r\n'12\t2024-1-2\r\n"));
    EXPECT_EQ(c.TextRC(1, 1), "品名");
    EXPECT_EQ(c.TextRC(2, 1), "多行\n文字");
    EXPECT_DOUBLE_EQ(c.NumberRC(2, 2), 1200);
    EXPECT_EQ(c.TypeRC(3, 1), int(CellKind::Text));
    EXPECT_EQ(c.TextRC(3, 2), "2024-1-2");
    // The byte order mark says UTF-8. The line has no line break at its end, and its fields must
    // still be read.
    c.LoadFromBytes(QByteArray("\xEF\xBB\xBF") + QStringLiteral("价格\t9.5").toUtf8());
    EXPECT_EQ(c.TextRC(1, 1), "价格");
    EXPECT_DOUBLE_EQ(c.NumberRC(1, 2), 9.5);
}

// Tabbed text is GBK: a character it cannot hold is refused with its row, its cell and the
// text it sits in, never saved as "?", and the file saved before stays as it was.
TEST(SheetFiles, TabTextRefusesWhatGbkCannotHoldNamingTheCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    // The message must name the first character that fails, so "®" is reported and not the "™"
    // after it. The emoji takes two UTF-16 units and must appear as the single code point U+1F600.
    const struct
    {
        const char *text;
        const char *named;
    } cases[] = {
        { "한국라면", "第2行B2“한국라면”中的字符“한”(U+D55C)" },
        { "Coca-Cola® Zero™", "第2行B2“Coca-Cola® Zero™”中的字符“®”(U+00AE)" },
        { "草莓😀", "第2行B2“草莓😀”中的字符“😀”(U+1F600)" },
    };
    for (const int type : { F1FileTabbedText, F1FileTabbedTextValuesOnly }) {
        for (const auto &c : cases) {
            TF1Book b;
            b.SetEntryRC(1, 1, "品名");
            b.SetEntryRC(2, 2, QString::fromUtf8(c.text));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The text must be fully converted before the target is touched, or this content would
            // already be lost when the refusal comes.
            f.write("old");
            f.close();
            // EXPECT_THROW would not let the message be examined, so the exception is caught by
            // hand and a save that succeeds is reported as a failure.
            try {
                b.WriteEx(path, type);
                ADD_FAILURE() << c.text;
            } catch (const EF1BookError &e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << e.message().toStdString();
            }
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("old")) << c.text;
        }
    }
    // A question mark that was typed is valid text and must not be taken for the sign of a failed
    // conversion.
    TF1Book kept;
    kept.SetEntryRC(1, 1, "€汉?");
    EXPECT_EQ(fromGbk(kept.SaveToBytes(F1FileTabbedText)), QStringLiteral("€汉?\r\n"));
}

TEST(SheetFiles, HtmlWithAndWithoutFormats)
{
    TF1Book b;
    fill(b);
    const QString full = QString::fromUtf8(b.SaveToBytes(F1FileHTML));
    const QString data = QString::fromUtf8(b.SaveToBytes(F1FileHTMLDataOnly));
    // The formatted page carries fonts, fill, borders and the red of the number format as inline
    // styles; the data-only page must have no style attribute but still escape its text.
    EXPECT_TRUE(full.contains("<td style=\"font-family:'宋体';font-size:9pt;font-weight:bold;"));
    EXPECT_TRUE(full.contains("background:#ffff00"));
    EXPECT_TRUE(full.contains("border-bottom:1px solid #000000"));
    EXPECT_TRUE(full.contains(">-0.13</td>"));
    EXPECT_TRUE(full.contains("color:#ff0000"));
    EXPECT_TRUE(data.contains("<td>a&lt;b&gt;&amp;&quot;c&quot;</td>"));
    EXPECT_FALSE(data.contains("style="));
}

} // namespace
