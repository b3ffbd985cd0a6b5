/*
 * Writes a workbook to xlsx bytes through libxlsxwriter and reads such bytes back with a ZIP
 * reader and Qt's XML stream reader. Writing goes by way of a temporary file, one worksheet at a
 * time, with the formats shared by all sheets. Reading has to load relationships, styles and
 * shared strings first, because the cells in a sheet refer to them by index. Failures are thrown
 * as EF1BookError, and the reader fills a local workbook, so the caller's is replaced only on
 * success.
 */
#include "platform/sheet/xlsxfile.h"

#include <QFile>
#include <cmath>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <xlsxwriter.h>

#include "platform/sheet/bookformat.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/zipreader.h"

namespace platform {

namespace {

// --- writing -----------------------------------------------------------------------------

lxw_color_t rgb(uint32_t bgr)
{
    // Swaps the outer bytes: red is 0x0000FF in the book and 0xFF0000 in the file. bgrFromArgb
    // does the same on the way back.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// An alignment without a case, general among them, gives LXW_ALIGN_NONE, and makeFormat then sets
// no horizontal alignment.
uint8_t lxwAlign(int hAlign)
{
    switch (hAlign) {
    case F1HAlignLeft: return LXW_ALIGN_LEFT;
    case F1HAlignCenter: return LXW_ALIGN_CENTER;
    case F1HAlignRight: return LXW_ALIGN_RIGHT;
    case F1HAlignFill: return LXW_ALIGN_FILL;
    case F1HAlignJustify: return LXW_ALIGN_JUSTIFY;
    case F1HAlignCenterAcrossCells: return LXW_ALIGN_CENTER_ACROSS;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t lxwVAlign(int vAlign)
{
    switch (vAlign) {
    case F1VAlignTop: return LXW_ALIGN_VERTICAL_TOP;
    case F1VAlignCenter: return LXW_ALIGN_VERTICAL_CENTER;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
    }
}

// Builds the writer's format for one style. The workbook owns the result and frees it on closing.
// Values equal to the writer's defaults, such as black text or General, are not set.
lxw_format *makeFormat(lxw_workbook *wb, const CellStyle &s)
{
    lxw_format *f = workbook_add_format(wb);
    const QByteArray font = s.fontName.toUtf8();
    format_set_font_name(f, font.constData());
    // Font sizes are twentieths of a point: 240 becomes 12.
    format_set_font_size(f, s.fontSize / 20.0);
    if (s.bold)
        format_set_bold(f);
    if (s.italic)
        format_set_italic(f);
    if (s.underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.strikeOut)
        format_set_font_strikeout(f);
    if (s.fontColor)
        format_set_font_color(f, rgb(s.fontColor));
    if (s.numberFormat != QLatin1String("General")) {
        const QByteArray code = s.numberFormat.toUtf8();
        format_set_num_format(f, code.constData());
    }
    if (const uint8_t a = lxwAlign(s.hAlign); a != LXW_ALIGN_NONE)
        format_set_align(f, a);
    // format_set_align takes both directions and tells them apart by the constant, so this does
    // not undo the horizontal setting above.
    format_set_align(f, lxwVAlign(s.vAlign));
    if (s.wordWrap)
        format_set_text_wrap(f);
    // Whatever the pattern number, the cell gets a solid fill with both colours passed on.
    if (s.pattern != 0) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_fg_color(f, rgb(s.patternFg));
        format_set_bg_color(f, rgb(s.patternBg));
    }
    // The style number goes to the writer unchanged, so the book's border numbers have to mean the
    // same as libxlsxwriter's. 0 stands for no border.
    const auto side = [&](BorderSide which, void (*setStyle)(lxw_format *, uint8_t),
                          void (*setColor)(lxw_format *, lxw_color_t)) {
        const CellBorder &b = s.border(which);
        if (b.style > 0) {
            setStyle(f, uint8_t(b.style));
            setColor(f, rgb(b.color));
        }
    };
    side(BorderSide::Left, format_set_left, format_set_left_color);
    side(BorderSide::Right, format_set_right, format_set_right_color);
    side(BorderSide::Top, format_set_top, format_set_top_color);
    side(BorderSide::Bottom, format_set_bottom, format_set_bottom_color);
    return f;
}

// Sheet names: at most 31 characters, none of []:*?/\, unique ignoring case.
QString sheetName(const QString &wanted, int number, QSet<QString> &taken)
{
    QString n = wanted;
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        n.replace(bad, u'_');
    // Cut first and trimmed after, so a space left at the cut goes too. A name that ends up empty
    // or starts with an apostrophe is replaced by the default for its number.
    n = n.left(31).trimmed();
    if (n.isEmpty() || n.startsWith(u'\''))
        n = Workbook::defaultSheetName(number);
    // A repeated name is cut to 27 characters, which leaves room for a suffix up to (99) within
    // the 31. taken holds lower-case names and is shared by the sheets of one workbook.
    QString candidate = n;
    for (int i = 2; taken.contains(candidate.toLower()); ++i)
        candidate = n.left(31 - 4) + QStringLiteral("(%1)").arg(i);
    taken.insert(candidate.toLower());
    return candidate;
}

// Turns twips into the character widths the writer expects, at 15 twips a pixel. Beyond 12 pixels,
// 5 are padding and each character takes 7: 1125 twips are 75 pixels and give 10. Narrower columns
// scale evenly, 90 twips giving 0.5, and both rules meet at 12 pixels with 1.
double widthChars(int twips)
{
    const double px = twips / 15.0;
    return px <= 12 ? px / 12.0 : (px - 5) / 7.0;
}

// Turns the writer's error codes into exceptions, which writeXlsx catches to close the workbook
// before passing them on.
void check(lxw_error err)
{
    if (err != LXW_NO_ERROR)
        throw EF1BookError(QStringLiteral("写 Excel 文件出错: %1").arg(QString::fromUtf8(lxw_strerror(err))));
}

// The writer escapes control characters as _xHHHH_ but not a text's own
// "_xHHHH_", which a reader would then decode: its underscore goes as _x005F_.
bool startsEscape(const QString &text, qsizetype i)
{
    // The length is tested first, so the fixed offsets up to i + 6 stay inside the text. An escape
    // is seven characters, as in _x000D_.
    if (i + 6 >= text.size() || text.at(i) != u'_' || text.at(i + 1) != u'x' || text.at(i + 6) != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const char16_t c = text.at(k).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// A cell text of _x000D_ goes out as _x005F_x000D_. The original underscore, added after the
// inserted part, also closes the new escape. decodedText turns it back.
QString escapedText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (startsEscape(text, i))
            out += QLatin1String("_x005F");
        out += text.at(i);
    }
    return out;
}

// Fills one worksheet: column widths, row heights, cells, then print settings. The book counts
// rows and columns from 1 and the writer from 0, hence the - 1 in the calls.
void writeSheet(lxw_workbook *wb, lxw_worksheet *ws, const Workbook &book, const Sheet &s,
                QHash<quint32, lxw_format *> &formats)
{
    // Makes each style's format on first use. formats lives as long as the workbook being written,
    // so sheets with the same style share one format.
    auto formatOf = [&](quint32 style) {
        auto it = formats.find(style);
        if (it == formats.end())
            it = formats.insert(style, makeFormat(wb, book.styles.at(style)));
        return it.value();
    };
    const int lastCol = s.lastCol();
    int widthCols = lastCol;
    // Columns sized beyond the last used cell are written too, or their widths would be lost.
    if (!s.colWidths.isEmpty())
        widthCols = std::max(widthCols, s.colWidths.lastLine());
    for (int c = 1; c <= widthCols; ++c)
        check(worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), widthChars(s.colWidth(c)), nullptr));
    // Heights are twentieths of a point, so 300 becomes 15. LXW_FALSE leaves unused rows visible.
    worksheet_set_default_row(ws, s.defaultRowHeight / 20.0, LXW_FALSE);
    // Rows are given their style-free height; a row format would override cell formats.
    for (const LineSizes::Entry &e : s.rowHeights)
        check(worksheet_set_row(ws, lxw_row_t(e.line - 1), e.size / 20.0, nullptr));
    // Here r and c are storage indexes from 0, which is what the writer wants, so nothing is
    // subtracted.
    for (size_t r = 0; r < s.rows.size(); ++r) {
        const auto &row = s.rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const Cell &cell = row[c];
            if (cell.isBlank())
                continue;
            lxw_format *f = formatOf(cell.style);
            const auto rr = lxw_row_t(r);
            const auto cc = lxw_col_t(c);
            switch (cell.kind) {
            case CellKind::Number: check(worksheet_write_number(ws, rr, cc, cell.number, f)); break;
            case CellKind::Bool: check(worksheet_write_boolean(ws, rr, cc, cell.number != 0, f)); break;
            case CellKind::Text: {
                const QByteArray t = escapedText(cell.text).toUtf8();
                check(worksheet_write_string(ws, rr, cc, t.constData(), f));
                break;
            }
            case CellKind::Formula: {
                // Formulas are kept in the book without their equals sign, which is also how
                // readSheet takes them from the file.
                const QByteArray t = (u'=' + cell.text).toUtf8();
                check(worksheet_write_formula(ws, rr, cc, t.constData(), f));
                break;
            }
            // An empty cell that is not blank still carries something to keep, so it is written
            // with its format alone.
            case CellKind::Empty: check(worksheet_write_blank(ws, rr, cc, f)); break;
            }
        }
    }

    const PrintSettings &p = s.print;
    worksheet_set_margins(ws, p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin);
    if (!p.header.isEmpty()) {
        lxw_header_footer_options o{};
        // A margin of zero or less is replaced by 0.3, the writer's own default.
        o.margin = p.headerMargin > 0 ? p.headerMargin : 0.3;
        const QByteArray t = p.header.toUtf8();
        check(worksheet_set_header_opt(ws, t.constData(), &o));
    }
    if (!p.footer.isEmpty()) {
        lxw_header_footer_options o{};
        o.margin = p.footerMargin > 0 ? p.footerMargin : 0.3;
        const QByteArray t = p.footer.toUtf8();
        check(worksheet_set_footer_opt(ws, t.constData(), &o));
    }
    QVector<F1RangeRef> ranges;
    if (parseRangeList(p.area, ranges) && !ranges.isEmpty()) {
        // The writer keeps one print area per sheet, so only the first range of the list goes out.
        const F1RangeRef &a = ranges.front();
        check(worksheet_print_area(ws, lxw_row_t(a.StartRow - 1), lxw_col_t(a.StartCol - 1),
                                   lxw_row_t(a.EndRow - 1), lxw_col_t(a.EndCol - 1)));
    }
    // Whole rows and whole columns become repeated titles; other ranges are passed over.
    if (parseRangeList(p.titles, ranges)) {
        for (const F1RangeRef &t : ranges) {
            if (t.wholeRows())
                check(worksheet_repeat_rows(ws, lxw_row_t(t.StartRow - 1), lxw_row_t(t.EndRow - 1)));
            else if (t.wholeCols())
                check(worksheet_repeat_columns(ws, lxw_col_t(t.StartCol - 1), lxw_col_t(t.EndCol - 1)));
        }
    }
    // The two switches are bits of one option, so they are set in a single call; a second call
    // would replace the first.
    worksheet_gridlines(ws, uint8_t((s.showGridLines ? LXW_SHOW_SCREEN_GRIDLINES : 0)
                                    | (p.gridLines ? LXW_SHOW_PRINT_GRIDLINES : 0)));
    // The file has one switch for both headings, so asking for either prints both.
    if (p.rowHeading || p.colHeading)
        worksheet_print_row_col_headers(ws);
    if (p.hCenter)
        worksheet_center_horizontally(ws);
    if (p.vCenter)
        worksheet_center_vertically(ws);
    if (p.leftToRight)
        worksheet_print_across(ws);
    if (p.landscape)
        worksheet_set_landscape(ws);
    // Only one of the two is set, because in the writer setting a print scale turns fitting to
    // pages off.
    if (p.fitToPage)
        worksheet_fit_to_pages(ws, uint16_t(p.fitWidth), uint16_t(p.fitHeight));
    else if (p.scale != 100)
        worksheet_set_print_scale(ws, uint16_t(p.scale));
    // A break is kept as the first row of the new page, while the writer wants the number of rows
    // above it: a break at 21 goes out as 20. The list ends with a 0, so a break at row 1 has to
    // be skipped, as it would end the list early.
    if (!s.rowPageBreaks.isEmpty()) {
        std::vector<lxw_row_t> breaks;
        for (int b : s.rowPageBreaks)
            if (b > 1)
                breaks.push_back(lxw_row_t(b - 1));
        breaks.push_back(0);
        // More than the closing 0 means there is at least one real break.
        if (breaks.size() > 1)
            check(worksheet_set_h_pagebreaks(ws, breaks.data()));
    }
    if (!s.showZeroValues)
        worksheet_hide_zero(ws);
    // The frozen lines belong to the book, so every sheet gets the same ones.
    if (book.switches.fixedCols > 0 || book.switches.fixedRows > 0)
        worksheet_freeze_panes(ws, lxw_row_t(book.switches.fixedRows), lxw_col_t(book.switches.fixedCols));
}

// --- reading -----------------------------------------------------------------------------

QString builtinFormat(int id)
{
    static const QHash<int, QString> formats = {
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")}, {4, QStringLiteral("#,##0.00")}, {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")}, {11, QStringLiteral("0.00E+00")}, {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?\?/??")}, {14, QStringLiteral("yyyy-m-d")}, {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")}, {17, QStringLiteral("mmm-yy")}, {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")}, {20, QStringLiteral("h:mm")}, {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("yyyy-m-d h:mm")}, {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")}, {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")}, {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")}, {47, QStringLiteral("mm:ss.0")}, {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    return formats.value(id, QStringLiteral("General"));
}

struct XfInfo
{
    CellStyle style;
};

// One font of the file. size is in twentieths of a point; an empty name or a size of 0 means that
// none was given, and the base style's then stays.
struct FontInfo
{
    QString name;
    int size = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    uint32_t color = 0;
};

uint32_t bgrFromArgb(const QString &argb)
{
    // The last six digits leave out the alpha: FFFF0000 gives 0xFF0000 and from that 0x0000FF, red
    // in the book's order. Text that is no hex number gives 0, black.
    const uint32_t v = argb.right(6).toUInt(nullptr, 16);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// A missing or unlisted value reads as general alignment.
int hAlignFromXml(QStringView v)
{
    if (v == u"left") return F1HAlignLeft;
    if (v == u"center") return F1HAlignCenter;
    if (v == u"right") return F1HAlignRight;
    if (v == u"fill") return F1HAlignFill;
    if (v == u"justify") return F1HAlignJustify;
    if (v == u"centerContinuous") return F1HAlignCenterAcrossCells;
    return F1HAlignGeneral;
}

int vAlignFromXml(QStringView v)
{
    if (v == u"top") return F1VAlignTop;
    if (v == u"center") return F1VAlignCenter;
    return F1VAlignBottom;
}

// A size from the file as a whole number in lo..hi, clamped before it is converted: a huge
// value (or NaN) has no int to be.
int boundedInt(double v, int lo, int hi)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // at lo.
    if (!(v > lo))
        return lo;
    return v < hi ? int(v) : hi;
}

// Returns one style for each xf of cellXfs, in file order, because a cell's s attribute is an
// index into that list. One pass is enough, as the format puts number formats and fonts before the
// cellXfs that use them. Each style starts from base and takes its number format, font and
// alignment from the file.
QVector<CellStyle> readStyles(const QByteArray &xml, const CellStyle &base)
{
    QHash<int, QString> numFmts;
    QVector<FontInfo> fonts;
    QVector<CellStyle> xfs;
    QXmlStreamReader r(xml);
    // Tells which list the reader is in. The file also has xf elements under cellStyleXfs and font
    // elements under dxfs, and counting those would shift the indexes.
    enum { None, Fonts, CellXfs } where = None;
    FontInfo *font = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            const auto a = r.attributes();
            if (name == u"numFmt") {
                numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (name == u"fonts") {
                where = Fonts;
            } else if (name == u"cellXfs") {
                where = CellXfs;
            } else if (where == Fonts && name == u"font") {
                fonts.append(FontInfo());
                // The pointer stays good until the next append, which comes only with the next
                // font and sets it anew.
                font = &fonts.back();
            } else if (where == Fonts && font) {
                // These elements count as on when the val attribute is missing, so a bare b
                // element means bold.
                if (name == u"b") font->bold = a.value(QLatin1String("val")) != u"0";
                else if (name == u"i") font->italic = a.value(QLatin1String("val")) != u"0";
                else if (name == u"u") font->underline = a.value(QLatin1String("val")) != u"none";
                else if (name == u"strike") font->strike = a.value(QLatin1String("val")) != u"0";
                else if (name == u"sz") font->size = boundedInt(a.value(QLatin1String("val")).toDouble() * 20, 0, 409 * 20 + 1);
                else if (name == u"name") font->name = a.value(QLatin1String("val")).toString();
                else if (name == u"color" && a.hasAttribute(QLatin1String("rgb"))) font->color = bgrFromArgb(a.value(QLatin1String("rgb")).toString());
            } else if (where == CellXfs && name == u"xf") {
                CellStyle s = base;
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // A code declared in the file wins over the built-in one with the same id.
                s.numberFormat = numFmts.contains(id) ? numFmts.value(id) : builtinFormat(id);
                const int fontId = a.value(QLatin1String("fontId")).toInt();
                // A font index outside the list leaves the base font in place.
                if (fontId >= 0 && fontId < fonts.size()) {
                    const FontInfo &f = fonts[fontId];
                    if (!f.name.isEmpty()) s.fontName = f.name;
                    // Reading caps a size at 409 * 20 + 1 = 8181, so an oversized one fails this
                    // test and the base size stays, instead of becoming 409 points.
                    if (f.size > 0 && f.size <= 409 * 20) s.fontSize = f.size;
                    s.bold = f.bold;
                    s.italic = f.italic;
                    s.underline = f.underline;
                    s.strikeOut = f.strike;
                    s.fontColor = f.color;
                }
                xfs.append(s);
            } else if (where == CellXfs && name == u"alignment" && !xfs.isEmpty()) {
                // The alignment element sits inside its xf, which is the one added last.
                xfs.back().hAlign = hAlignFromXml(a.value(QLatin1String("horizontal")));
                xfs.back().vAlign = vAlignFromXml(a.value(QLatin1String("vertical")));
                xfs.back().wordWrap = a.value(QLatin1String("wrapText")) == u"1" || a.value(QLatin1String("wrapText")) == u"true";
            }
        } else if (r.isEndElement()) {
            if (r.name() == u"fonts" || r.name() == u"cellXfs")
                where = None;
            if (r.name() == u"font")
                font = nullptr;
        }
    }
    return xfs;
}

// Text in the file format's own escape: a character XML cannot carry (a CR
// among them) as _xHHHH_, and an underscore that would start one as _x005F_.
QString decodedText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (startsEscape(text, i)) {
            // The four hex digits become one UTF-16 unit. Adding 6, with the loop's own step,
            // passes the seven characters, so a decoded underscore is not looked at again as the
            // start of an escape.
            out += QChar(char16_t(QStringView(text).mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// Returns the shared strings in file order, as cells refer to them by index. A string may be split
// into several t runs, which are joined before decoding, and an empty string still takes its place
// in the list.
QStringList readSharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString cur;
    bool inSi = false, inPhonetic = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"si") {
                inSi = true;
                cur.clear();
            } else if (r.name() == u"rPh") {
                // Phonetic guides hold t elements of their own, which are not part of the cell's
                // text.
                inPhonetic = true;
            } else if (r.name() == u"t" && inSi && !inPhonetic) {
                cur += r.readElementText();
            }
        } else if (r.isEndElement()) {
            if (r.name() == u"si") {
                out << decodedText(cur);
                inSi = false;
            } else if (r.name() == u"rPh") {
                inPhonetic = false;
            }
        }
    }
    return out;
}

// Reads a reference such as AB12: A gives 1, B gives 1 * 26 + 2 = 28, and the rest gives row 12.
// On false the outputs may be half filled and must not be used.
bool parseCellRef(QStringView ref, int &row, int &col)
{
    qsizetype i = 0;
    col = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        // Tested after every letter, so a long run of letters stops before col can overflow.
        if (col > kMaxCol)
            return false;
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && col >= 1 && row >= 1 && row <= kMaxRow;
}

// Reads one worksheet in a single pass into s. budget is shared by the sheets of the file, so it
// counts their cells together. On an exception s is left partly filled, which does no harm as
// readXlsx drops the whole workbook.
void readSheet(const QByteArray &xml, Sheet &s, Workbook &book, const QVector<quint32> &xfStyles,
               const QStringList &strings, CellBudget &budget)
{
    QXmlStreamReader r(xml);
    // The format lets rows and cells leave out their position; these two hold where such a row or
    // cell belongs.
    int rowNo = 0, nextCol = 1;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto name = r.name();
        const auto a = r.attributes();
        if (name == u"sheetFormatPr") {
            if (a.hasAttribute(QLatin1String("defaultRowHeight")))
                s.defaultRowHeight = boundedInt(a.value(QLatin1String("defaultRowHeight")).toDouble() * 20, 0, 8192);
        } else if (name == u"col") {
            // A column range often runs to the end of the sheet, so it is cut at 1024 to bound the
            // loop below.
            const int lo = a.value(QLatin1String("min")).toInt(), hi = std::min(a.value(QLatin1String("max")).toInt(), 1024);
            const double w = a.value(QLatin1String("width")).toDouble();
            // Stored widths include the cell padding: pixels are width * 7 (12 per unit below 1).
            const int twips = boundedInt(std::floor((w <= 1 ? w * 12 : w * 7) + 0.5) * 15, 0, 65535);
            for (int c = std::max(1, lo); c <= hi; ++c)
                s.colWidths.insert(c, twips);
        } else if (name == u"row") {
            rowNo = a.hasAttribute(QLatin1String("r")) ? a.value(QLatin1String("r")).toInt() : rowNo + 1;
            if (rowNo < 1 || rowNo > kMaxRow)
                throw EF1BookError(QStringLiteral("Excel 文件的行号无效"));
            nextCol = 1;
            // Only heights marked as custom are stored; other rows follow the default height.
            // Points become twentieths, rounded by the added 0.5: 12.03 gives 241.
            if (a.value(QLatin1String("customHeight")) == u"1" || a.value(QLatin1String("customHeight")) == u"true")
                s.rowHeights.insert(rowNo, boundedInt(a.value(QLatin1String("ht")).toDouble() * 20 + 0.5, 0, 8192));
        } else if (name == u"c") {
            int row = rowNo, col = nextCol;
            if (a.hasAttribute(QLatin1String("r")) && !parseCellRef(a.value(QLatin1String("r")), row, col))
                throw EF1BookError(QStringLiteral("Excel 文件的单元格位置无效"));
            // Counts on from the position actually used, so a cell without a reference lands right
            // after the one before it.
            nextCol = col + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            const int xf = a.value(QLatin1String("s")).toInt();
            Cell cell;
            // A cell without the s attribute uses the first xf, and an index outside the list
            // falls back to style 0.
            cell.style = xf >= 0 && xf < xfStyles.size() ? xfStyles[xf] : 0;
            QString value, formula, inlineText;
            // Reads on to the cell's end tag, gathering its parts in whatever order they come. The
            // outer loop therefore does not meet the elements inside a cell.
            while (!(r.isEndElement() && r.name() == u"c") && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement()) {
                    if (r.name() == u"v")
                        value = r.readElementText();
                    else if (r.name() == u"f")
                        formula = r.readElementText();
                    else if (r.name() == u"t")
                        inlineText += r.readElementText();
                }
            }
            // A formula wins over its stored result, which is dropped. A cell with an empty f
            // element, as those that share another cell's formula have, keeps its stored value
            // instead.
            if (!formula.isEmpty()) {
                cell.kind = CellKind::Formula;
                cell.text = formula;
            } else if (type == u"s") {
                const int idx = value.toInt();
                cell.kind = CellKind::Text;
                // value() gives an empty text for an index outside the list.
                cell.text = strings.value(idx);
            } else if (type == u"inlineStr") {
                cell.kind = CellKind::Text;
                cell.text = decodedText(inlineText);
            } else if (type == u"str" || type == u"e") {
                // Formula texts and error values are kept as plain text; without a value the cell
                // is empty.
                cell.kind = value.isEmpty() ? CellKind::Empty : CellKind::Text;
                cell.text = decodedText(value);
            } else if (type == u"b") {
                cell.kind = CellKind::Bool;
                cell.number = value.trimmed() == u"1" ? 1 : 0;
            } else if (!value.isEmpty()) {
                bool ok = false;
                // Cells of no other type are numbers; content that does not parse as one is kept
                // as text.
                cell.number = value.toDouble(&ok);
                cell.kind = ok ? CellKind::Number : CellKind::Text;
                if (!ok)
                    cell.text = value;
            }
            // Blank cells are not stored and so take nothing from the budget.
            if (!cell.isBlank())
                budget.ensure(s, row, col) = cell;
        }
    }
    // atEnd() is also true after an error, so a damaged file ends the loop normally and is noticed
    // only here.
    if (r.hasError())
        throw EF1BookError(QStringLiteral("Excel 文件已损坏: %1").arg(r.errorString()));
    Q_UNUSED(book);
    s.trim();
}

// A target with a leading slash counts from the archive's root, others from xl/: both
// /xl/worksheets/sheet1.xml and worksheets/sheet1.xml give xl/worksheets/sheet1.xml.
QString resolveTarget(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

// Tests only the mark at the start of a ZIP archive, so other ZIP files pass as well and fail
// later in readXlsx.
bool isXlsx(const QByteArray &bytes)
{
    return bytes.startsWith("PK\x03\x04");
}

// libxlsxwriter writes to a path, so the book is built in a temporary directory and read back. The
// directory is removed when dir goes out of scope, after the file object declared later has been
// closed.
QByteArray writeXlsx(const Workbook &book)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EF1BookError(QStringLiteral("无法建立临时目录"));
    // path and tmp are named variables so that the pointers handed to the writer stay valid while
    // the workbook is open.
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
    const QByteArray tmp = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    // Rows stay in memory until closing. writeSheet sets the row heights first and then goes back
    // to the top for the cells, which the constant-memory mode does not allow.
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb)
        throw EF1BookError(QStringLiteral("无法建立 Excel 文件"));
    QHash<quint32, lxw_format *> formats;
    QSet<QString> taken;
    try {
        int number = 0;
        for (const Sheet &s : book.sheets) {
            const QByteArray name = sheetName(s.name, ++number, taken).toUtf8();
            lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
            if (!ws)
                throw EF1BookError(QStringLiteral("无法建立工作表 %1").arg(s.name));
            writeSheet(wb, ws, book, s, formats);
            // number was already raised for this sheet, so its index is number - 1.
            if (number - 1 == book.current)
                worksheet_activate(ws);
        }
    } catch (...) {
        // Closing is what frees the writer's workbook. Its result is ignored, as the first error
        // is the one to report.
        workbook_close(wb);
        throw;
    }
    // The file is put together only on closing, so this result has to be checked before reading it
    // back.
    check(workbook_close(wb));
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly))
        throw EF1BookError(QStringLiteral("无法读回 Excel 文件"));
    return f.readAll();
}

// Loads the parts in the order they depend on each other and gives the result to book as the last
// step.
void readXlsx(const QByteArray &bytes, Workbook &book)
{
    const ZipReader zip(bytes);
    Workbook out;
    // A new workbook starts with a sheet of its own, which has to go before the file's sheets are
    // added.
    out.sheets.clear();
    // Relationship id -> member name.
    QHash<QString, QString> rels;
    {
        QXmlStreamReader r(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"Relationship")
                rels.insert(r.attributes().value(QLatin1String("Id")).toString(),
                            resolveTarget(r.attributes().value(QLatin1String("Target")).toString()));
        }
    }
    // Maps the file's xf index to the book's style number. Equal styles may share a number, but
    // each xf keeps its entry, so the indexes hold.
    QVector<quint32> xfStyles;
    if (zip.contains(QStringLiteral("xl/styles.xml")))
        for (const CellStyle &s : readStyles(zip.read(QStringLiteral("xl/styles.xml")), out.styles.defaultStyle()))
            xfStyles.append(out.styles.intern(s));
    QStringList strings;
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml")))
        strings = readSharedStrings(zip.read(QStringLiteral("xl/sharedStrings.xml")));

    CellBudget budget;
    QXmlStreamReader r(zip.read(QStringLiteral("xl/workbook.xml")));
    int active = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"workbookView") {
            active = r.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (r.name() == u"sheet") {
            if (int(out.sheets.size()) >= kMaxSheets)
                throw EF1BookError(QStringLiteral("Excel 文件的工作表太多"));
            const QString target = rels.value(r.attributes().value(QLatin1String("r:id")).toString());
            out.sheets.emplace_back();
            // The reference is good until the next emplace_back, which comes only after this sheet
            // has been read.
            Sheet &s = out.sheets.back();
            s.name = r.attributes().value(QLatin1String("name")).toString();
            // A sheet whose part cannot be found stays in the book, empty but with its name.
            if (!target.isEmpty() && zip.contains(target))
                readSheet(zip.read(target), s, out, xfStyles, strings, budget);
        }
    }
    if (out.sheets.empty())
        throw EF1BookError(QStringLiteral("Excel 文件中没有工作表"));
    // The active tab comes from the file and may lie outside the list. The test for no sheets has
    // to come first, as clamp needs an upper bound of at least 0.
    out.current = std::clamp(active, 0, int(out.sheets.size()) - 1);
    book = std::move(out);
}

} // namespace platform
