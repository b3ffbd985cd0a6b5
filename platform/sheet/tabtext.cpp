/*
 * Converts between a workbook's current sheet and tab-separated text. Writing turns each cell into
 * display or value text, quotes it where needed and encodes it as GBK field by field, so that a
 * refusal can name the cell. Reading decodes the bytes, splits them with a small quote-aware
 * scanner and passes each field through parseEntry into a new workbook, which replaces the
 * caller's only at the end.
 */
#include "platform/sheet/tabtext.h"

#include <QByteArrayList>
#include <QStringDecoder>

#include <utility>

#include "platform/sheet/bookformat.h"
#include "platform/sheet/cellentry.h"
#include "platform/sheet/cellref.h"
#include "platform/sheet/sheeterror.h"
#include "platform/text/gbk.h"

namespace platform {

namespace {

QString quoteField(const QString &field)
{
    // A quote inside a field needs no quoting, as readTabText takes one as opening only at a
    // field's start. A field of "a with a leading quote becomes """a".
    if (!field.contains(u'\t') && !field.contains(u'\n') && !field.contains(u'\r') && !field.startsWith(u'"'))
        return field;
    QString q = field;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A cell's text as a refusal quotes it: whole when short, its start otherwise.
QString shortened(const QString &text)
{
    constexpr qsizetype Most = 40;
    if (text.size() <= Most)
        return text;
    // When the 40th unit is the first half of a surrogate pair the cut falls one earlier, so no
    // half character is left.
    const qsizetype cut = text.at(Most - 1).isHighSurrogate() ? Most - 1 : Most;
    return text.left(cut) + QStringLiteral("……");
}

// GBK is tried last because nearly any bytes pass for it, while GBK text is seldom valid UTF-8.
QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromGbk(bytes);
}

} // namespace

// book.current must be a valid sheet index.
QByteArray writeTabText(const Workbook &book, bool valuesOnly)
{
    const Sheet &s = book.sheets[size_t(book.current)];
    const int lastRow = s.lastRow(), lastCol = s.lastCol();
    QByteArray out;
    for (int row = 1; row <= lastRow; ++row) {
        QByteArrayList fields;
        int used = 0;
        for (int col = 1; col <= lastCol; ++col) {
            const Cell *c = s.find(row, col);
            QString f;
            if (c) {
                const CellStyle &st = book.styles.at(c->style);
                if (valuesOnly)
                    f = c->kind == CellKind::Number ? generalNumberText(c->number)
                                                    : cellDisplay(*c, CellStyle()).text;
                else
                    f = cellDisplay(*c, st, false, s.showZeroValues).text;
            }
            // GBK has no '?' to spare: a character it cannot hold is refused, naming its row,
            // its cell and the text it sits in, so the author finds what to change.
            GbkBytes gbk = toGbkOrRefuse(quoteField(f));
            if (!gbk.ok())
                throw EF1BookError(gbk.refusal(QStringLiteral("第%1行%2“%3”").arg(row).arg(cellName(row, col), shortened(f))));
            if (!f.isEmpty())
                used = col;
            fields << std::move(gbk.bytes);
        }
        // Drops the empty fields after the last filled one; those before it stay to keep the
        // columns in place. An empty row becomes a bare line end.
        fields.resize(used);
        out += fields.join('\t');
        out += "\r\n";
    }
    return out;
}

// An exception leaves the caller's book as it was.
void readTabText(const QByteArray &bytes, Workbook &book)
{
    Workbook out;
    Sheet &s = out.sheets.front();
    CellBudget budget;
    const QString text = decode(bytes);
    int row = 1, col = 1;
    QString field;
    bool quoted = false;
    auto put = [&]() {
        // An empty field only moves the position and makes no cell, so tabs past the last column
        // are refused only when text follows them.
        if (!field.isEmpty()) {
            if (row > kMaxRow || col > kMaxCol)
                throw EF1BookError(QStringLiteral("文本文件的行或列太多"));
            ParsedEntry e = parseEntry(field, true);
            Cell &c = budget.ensure(s, row, col);
            c = e.cell;
            if (!e.impliedFormat.isEmpty()) {
                CellStyle st;
                st.numberFormat = e.impliedFormat;
                c.style = out.styles.intern(st);
            }
        }
        field.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (ch == u'\t') {
            put();
            ++col;
        } else if (ch == u'\r' || ch == u'\n') {
            // CR LF counts as one line end; a lone CR or LF also ends the row.
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            put();
            ++row;
            col = 1;
        } else {
            field += ch;
        }
    }
    // Stores the last field when the text does not end with a line end.
    put();
    s.trim();
    book = std::move(out);
}

} // namespace platform
