/*
 * Turns the bytes of an exported table into a header and rows of equal width. Reading a file
 * decodes all its bytes first, then walks the text once, character by character, collecting
 * records with their starting lines. The header is split off and checked only after that walk, so
 * a quoting error is reported before a bad header or a row of the wrong width. Each failure is
 * thrown as ECsvError, and no partial table is returned.
 */
#include "pos/data/csvtable.h"

#include "platform/text/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace posdata {

ECsvError::~ECsvError() = default;

int CsvTable::column(const QString &name) const
{
    for (int i = 0; i < header.size(); ++i) {
        if (header.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString decodeCsvText(const QByteArray &bytes)
{
    QByteArray body = bytes;
    // With a BOM the text is taken as UTF-8 outright, with no fallback to GBK.
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return platform::fromGbk(body);
}

namespace {

[[noreturn]] void fail(const QString &name, int line, const QString &what)
{
    throw ECsvError(QStringLiteral("%1 第%2行: %3").arg(name).arg(line).arg(what));
}

} // namespace

CsvTable parseCsv(const QString &text, const QString &name)
{
    CsvTable table;
    QList<QStringList> records;
    QList<int> recordLines;
    QStringList record;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field was quoted and has closed
    bool fieldStarted = false;
    int line = 1;
    int recordLine = 1;
    const int n = int(text.size());

    auto endField = [&] {
        record << field;
        field.clear();
        wasQuoted = false;
        fieldStarted = false;
    };
    auto endRecord = [&] {
        // A line with nothing on it is no record (a trailing line break, a blank line).
        if (!record.isEmpty() || fieldStarted) {
            // The last field has no comma after it, so it is added here.
            endField();
            records << record;
            recordLines << recordLine;
        }
        record.clear();
        field.clear();
        wasQuoted = false;
        fieldStarted = false;
    };

    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one, and the second is skipped: "a""b" in the file
                // gives a"b.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endField();
            // A comma promises another field, so "a," at the end of a line gives two values, the
            // second empty.
            fieldStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is one line break; counting both would shift later line numbers.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else if (wasQuoted) {
            fail(name, line, QStringLiteral("引号后面只能是逗号或换行"));
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            // Only a quote at the start of a field opens quoting; in ab"c it is an ordinary
            // character. Marking the field as started keeps a line holding just "" as a record
            // with one empty value.
            quoted = true;
            fieldStarted = true;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        fail(name, recordLine, QStringLiteral("引号没有结束"));
    // Stores a last record that has no line break after it; after a final break this adds nothing.
    endRecord();

    if (records.isEmpty())
        fail(name, 1, QStringLiteral("没有标题行"));
    table.header = records.takeFirst();
    // Keeps each line number at the same index as its row.
    recordLines.removeFirst();
    for (QString &h : table.header)
        h = h.trimmed();
    for (int i = 0; i < table.header.size(); ++i) {
        if (table.header.at(i).isEmpty())
            fail(name, 1, QStringLiteral("第%1列没有列名").arg(i + 1));
        // The lookup returns the first match, so a repeated name finds an earlier position: for
        // "ID,id" the second column finds 0, not 1, and fails.
        if (table.column(table.header.at(i)) != i)
            fail(name, 1, QStringLiteral("列名重复: %1").arg(table.header.at(i)));
    }
    for (int r = 0; r < records.size(); ++r) {
        if (records.at(r).size() != table.header.size())
            fail(name, recordLines.at(r),
                 QStringLiteral("有%1个值，标题行有%2列").arg(records.at(r).size()).arg(table.header.size()));
    }
    table.rows = records;
    table.lines = recordLines;
    return table;
}

CsvTable readCsvFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECsvError(QStringLiteral("不能读取文件 %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    return parseCsv(decodeCsvText(bytes), QFileInfo(path).fileName());
}

} // namespace posdata
