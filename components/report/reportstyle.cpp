/*
 * Fills a report layout with dataset rows and writes the result as numbered page files in a
 * temporary directory. A layout must be loaded and the datasets registered as "D" (detail) and "M"
 * (master) before PreparePrint runs. PreparePrint splits the detail rows into groups and walks the
 * layout for each group: printBlock chooses the lines, printLine repeats data lines and decides
 * page breaks, and outputBlock, outputLine and fillCell build the cells in m_page. closePage adds
 * the footer, saves the page and empties it. Totals gather in m_sums as rows are output, and
 * m_currentBandLine tells the lower methods which layout line is being printed.
 */
#include "components/report/reportstyle.h"

#include "components/report/capitalization.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/floatformat.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalrun.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace report {

namespace {

// These texts are compared with BandProPerty of the layout's lines, so a changed character stops
// lines of that band from being recognised.
const QString BandTitle = QStringLiteral("标题");
const QString BandPageHeader = QStringLiteral("页首");
const QString BandGroupHeader = QStringLiteral("组首");
const QString BandData = QStringLiteral("内容");
const QString BandBroughtForward = QStringLiteral("承上页");
const QString BandCarriedForward = QStringLiteral("启下页");
const QString BandPageFooter = QStringLiteral("页尾");
const QString BandGroupFooter = QStringLiteral("组尾");
const QString BandTableFooter = QStringLiteral("表尾");
const QString BandSummary = QStringLiteral("总结");
const QString BandPageBreak = QStringLiteral("分页行");
const QString SumMark = QStringLiteral("求和(");

// Band names are tested as substrings of such lists; an empty name is in none.
bool bandIn(const QString &band, const QString &list)
{
    // QString::contains is true for an empty argument, so without the first test a line that has
    // no band would count as a member of the list.
    return !band.isEmpty() && list.contains(band);
}

// A total as the calculator reads it: 0 over no rows.
QString totalText(const corelink::ExactSum &sum)
{
    return sum.isEmpty() ? QStringLiteral("0") : sum.text();
}

bool isNumericType(platform::TFieldType type)
{
    switch (type) {
    case platform::ftSmallint:
    case platform::ftInteger:
    case platform::ftWord:
    case platform::ftLargeint:
    case platform::ftFloat:
    case platform::ftCurrency:
    case platform::ftBCD:
    case platform::ftAutoInc:
        return true;
    default:
        return false;
    }
}

// Floating-point types go through FloatToStr instead of the field's own text, and a null field
// gives an empty string, not 0.
QString valueAsText(const platform::Field &field)
{
    if (field.IsNull())
        return QString();
    switch (field.DataType()) {
    case platform::ftFloat:
    case platform::ftCurrency:
    case platform::ftBCD:
        return platform::FloatToStr(field.AsFloat());
    default:
        return field.AsString();
    }
}

// The detail dataset's position and controls are put back however the preparation ends.
class DetailDatasetGuard
{
public:
    // A null dataset is accepted and makes the guard do nothing. An empty dataset has no row to
    // return to, so its bookmark stays empty, but its controls are still disabled.
    explicit DetailDatasetGuard(platform::DataSet *dataSet)
        : m_dataSet(dataSet)
    {
        if (!m_dataSet)
            return;
        if (!m_dataSet->IsEmpty())
            m_bookmark = m_dataSet->Bookmark();
        m_dataSet->DisableControls();
    }
    ~DetailDatasetGuard()
    {
        if (!m_dataSet)
            return;
        try {
            if (!m_bookmark.isEmpty() && m_dataSet->BookmarkValid(m_bookmark))
                m_dataSet->setBookmark(m_bookmark);
        } catch (...) {
            // The row was there when saved; nothing better to do in a destructor.
        }
        // Stands after the try block so that it runs even if going back to the row failed; it
        // pairs with DisableControls in the constructor.
        m_dataSet->EnableControls();
    }
    // A copy would restore the position and enable the controls a second time.
    DetailDatasetGuard(const DetailDatasetGuard &) = delete;
    DetailDatasetGuard &operator=(const DetailDatasetGuard &) = delete;

private:
    platform::DataSet *m_dataSet;
    platform::TBookmarkStr m_bookmark;
};

} // namespace

TVantrelReportStyle::TVantrelReportStyle() = default;
TVantrelReportStyle::~TVantrelReportStyle() = default;

// Uses the first way that is available: the OnMessage handler, a message box when there is a
// display, or the log. The caption also chooses the icon of the box.
void TVantrelReportStyle::message(const QString &text, const QString &caption)
{
    if (OnMessage) {
        OnMessage(text, caption);
        return;
    }
    if (platform::hasDisplay()) {
        const unsigned icon = caption == QStringLiteral("报表信息") ? platform::MB_ICONINFORMATION : platform::MB_ICONWARNING;
        platform::MessageBox(text, caption, platform::MB_OK | icon);
        return;
    }
    qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
}

// An empty name or a missing file is remembered but leaves the current layout as it is. A layout
// file error becomes a message here, whereas loadfile lets it reach the caller.
void TVantrelReportStyle::SetRptFileName(const QString &fileName)
{
    m_reportFile = fileName;
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    try {
        LoadRptFile();
    } catch (const ELayoutFileError &e) {
        message(e.message(), QStringLiteral("警告"));
    }
}

void TVantrelReportStyle::loadfile(const QString &fileName)
{
    m_reportFile = fileName;
    if (!fileName.isEmpty())
        LoadRptFile();
}

void TVantrelReportStyle::LoadRptFile()
{
    // The file is read completely before setLayout replaces anything, so an exception leaves the
    // old layout in use.
    ReportLayout loaded = readRptFile(readFileBytes(m_reportFile), m_layout.orientation);
    setLayout(std::move(loaded));
}

// The zoom that came with the layout is dropped: preparation works at 100 percent. afterLoad must
// follow, because it sets the line positions and the height of the fixed part.
void TVantrelReportStyle::setLayout(ReportLayout layout)
{
    m_layout = std::move(layout);
    m_layout.scale = 100;
    afterLoad();
}

void TVantrelReportStyle::afterLoad()
{
    UpdateLines();
    // Adds up the heights of the lines that hold no 'D' cell. Heights of 30, 20 and 25, where the
    // second line shows a detail field, give 55. UpdateLines has to run first, since it calculates
    // the heights.
    m_fixedPartHeight = 0;
    for (const auto &line : m_layout.lines) {
        bool data = false;
        for (const TReportCell *cell : std::as_const(line->Cells))
            data = data || cell->SourceKind == 'D';
        if (!data)
            m_fixedPartHeight += line->GetLineHeight();
    }
}

// Brings heights and positions up to date in two loops. Cells that own merged cells are measured
// first, over the whole list, so that the line heights in the second loop can take them into
// account.
void updateLineList(std::vector<std::unique_ptr<TReportLine>> &lines, int topMargin)
{
    for (auto &line : lines)
        for (TReportCell *cell : std::as_const(line->Cells))
            if (!cell->OwnedCells.isEmpty())
                cell->CalcMinCellHeight();
    for (size_t i = 0; i < lines.size(); ++i) {
        TReportLine &line = *lines[i];
        line.CalcLineHeight();
        line.LineIndex = int(i);
        // A line starts where the one before it ends, so the loop must go from the top down: with
        // a top margin of 40 and heights of 20 and 30, the tops are 40, 60 and 90.
        line.LineTop = i == 0 ? topMargin : lines[i - 1]->LineTop + lines[i - 1]->GetLineHeight();
        line.GetLineRect();
    }
}

void TVantrelReportStyle::UpdateLines()
{
    updateLineList(m_layout.lines, m_layout.topMargin);
}

void TVantrelReportStyle::UpdatePrintLines()
{
    updateLineList(m_page.lines, m_page.topMargin);
}

// Ignores an index out of range. The lines below keep their LineIndex and LineTop until
// UpdateLines runs.
void TVantrelReportStyle::DeleteLine(int index)
{
    if (index < 0 || index >= int(m_layout.lines.size()))
        return;
    TReportLine &line = *m_layout.lines[size_t(index)];
    for (TReportCell *cell : std::as_const(line.Cells)) {
        // Merges are undone in both directions before the line goes, otherwise cells of other
        // lines would keep pointers to deleted cells.
        if (cell->OwnerCell)
            cell->OwnerCell->RemoveOwnedCell(cell);
        cell->RemoveAllOwnedCell();
    }
    m_layout.lines.erase(m_layout.lines.begin() + index);
}

void TVantrelReportStyle::SetDataset(const QString &name, platform::DataSet *dataSet)
{
    const QString upper = name.toUpper();
    // The old entry goes first, so a name stands for one dataset at a time and a null dataSet
    // simply removes it. Names are kept in upper case, as DatasetByName looks them up.
    m_datasets.removeIf([&](const auto &entry) { return entry.second == upper; });
    if (dataSet)
        m_datasets.append({ dataSet, upper });
}

platform::DataSet *TVantrelReportStyle::DatasetByName(const QString &name) const
{
    const QString upper = name.toUpper();
    for (qsizetype i = m_datasets.size() - 1; i >= 0; --i)
        if (m_datasets[i].second == upper)
            return m_datasets[i].first;
    return nullptr;
}

// "D.Price" gives "Price". A text without either prefix gives an empty string, which callers take
// as a sign to use the text as it is. The prefix must be in upper case.
QString TVantrelReportStyle::GetFieldName(const QString &text)
{
    if (text.startsWith(QStringLiteral("D.")) || text.startsWith(QStringLiteral("M.")))
        return text.mid(2);
    return QString();
}

// Replaces value and kind of a variable that exists and appends one that does not. The name is not
// case-sensitive, and an empty name is ignored.
void TVantrelReportStyle::SetVarValue(const QString &name, const QString &value, CellTextKind kind)
{
    if (name.isEmpty())
        return;
    const QString upper = name.toUpper();
    bool found = false;
    for (auto &var : m_vars) {
        if (var.name == upper) {
            var.value = value;
            var.kind = kind;
            found = true;
        }
    }
    if (!found)
        m_vars.append({ upper, value, kind });
}

CellTextKind TVantrelReportStyle::GetVarKind(const QString &name) const
{
    const QString n = name.toUpper();
    for (const auto &var : m_vars)
        if (var.name == n)
            return var.kind;
    // An unknown name, the built-in ones of GetVarValue included, counts as Typed unless
    // SetVarValue stored it.
    return CellTextKind::Typed;
}

QString TVantrelReportStyle::GetVarValue(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    const QString n = name.toUpper();
    // Stored variables are searched before the built-in names below, so a stored "DATE" takes the
    // place of the current date.
    for (const auto &var : m_vars)
        if (var.name == n)
            return var.value;
    if (n == QStringLiteral("GROUPTABLENUM/GROUPTABLECOUNT"))
        return QString::number(m_groupTableNum) + u'/' + QString::number(m_groupTableCount);
    if (n == QStringLiteral("TABLENUM/TABLECOUNT"))
        return QString::number(m_tableNum) + u'/' + QString::number(m_tableCount);
    // m_pageCounter counts the pages already closed: after two of them the page being filled is
    // number 3. closePage outputs the footer before it raises the counter, so the footer shows the
    // same number as the rest of its page.
    if (n == QStringLiteral("PAGECOUNT"))
        return QStringLiteral("第%1页 , 共 %2页").arg(m_pageCounter + 1).arg(m_pageCount);
    if (n == QStringLiteral("PAGENUM"))
        return QStringLiteral("第%1页").arg(m_pageCounter + 1);
    if (n == QStringLiteral("DATE"))
        return platform::FormatDateTime(QStringLiteral("YYYY\"-\"MM\"-\"DD\" \""), QDateTime::currentDateTime());
    if (n == QStringLiteral("TIME"))
        return platform::FormatDateTime(QStringLiteral("hh:mm:ss"), QDateTime::currentDateTime());
    if (n == QStringLiteral("DATETIME"))
        return platform::FormatDateTime(QStringLiteral("YYYY\"-\"MM\"-\"DD\" \"hh:mm:ss"), QDateTime::currentDateTime());
    if (n == QStringLiteral("ROWCOUNT"))
        return QString::number(m_rowCount);
    return QString();
}

QString TVantrelReportStyle::sumExpression(const QString &sourceName)
{
    // The expression starts after the characters 求和 (bytes 1-4 in the old
    // code page), so 求和(x) gives (x).
    const qsizetype at = sourceName.indexOf(SumMark);
    // Without the mark the whole source name is the expression. With it, text in front of the mark
    // is dropped as well.
    if (at < 0)
        return sourceName;
    return sourceName.mid(at + 2);
}

// Five footer-like bands keep totals of their own; the others share the one of the brought-forward
// band. collectSums and computedText must both go through this mapping to meet at the same
// accumulator.
QString TVantrelReportStyle::accumulatorBand(const QString &band)
{
    if (band == BandTableFooter || band == BandPageFooter || band == BandGroupFooter || band == BandSummary
        || band == BandCarriedForward)
        return band;
    return BandBroughtForward;
}

// The pointer goes into m_sums and is good until that list is appended to or assigned, as
// printLine does when it takes a row back.
TVantrelReportStyle::Accumulator *TVantrelReportStyle::findAccumulator(const QString &expression, const QString &band)
{
    for (Accumulator &a : m_sums)
        if (a.expression == expression && a.band == band)
            return &a;
    return nullptr;
}

// "A=B;C" gives the pairs (A, B) and (C, C), detail name first. A pair with one side empty, such
// as "=B", is skipped.
QList<QPair<QString, QString>> TVantrelReportStyle::masterLink() const
{
    QList<QPair<QString, QString>> link;
    for (const QString &pair : MasterFields.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString detailName = (eq < 0 ? pair : pair.left(eq)).trimmed();
        const QString masterName = (eq < 0 ? pair : pair.mid(eq + 1)).trimmed();
        if (!detailName.isEmpty() && !masterName.isEmpty())
            link.append({ detailName, masterName });
    }
    return link;
}

bool TVantrelReportStyle::detailAtEnd() const
{
    return atEnd(DatasetByName(QStringLiteral("D")));
}

// Replaces the field names in an expression by the values of the current row and leaves numbers
// and operators alone: "(D.Price*2)" with a Price of 3.5 becomes "(3.5*2)". A null field counts as
// 0. A value that cannot be read as a number also becomes 0, but the first such value is reported
// through unreadable. withoutRow tells that a field had no row to read, in which case nothing is
// written for it.
QString TVantrelReportStyle::substituteFormula(const QString &expression, QString *unreadable, bool *withoutRow)
{
    if (withoutRow)
        *withoutRow = false;
    static const QString cuts = QStringLiteral("+-*/()");
    QString out;
    QString piece;
    auto flush = [&] {
        if (piece.isEmpty())
            return;
        bool plain = true;
        for (QChar c : std::as_const(piece))
            plain = plain && ((c >= u'0' && c <= u'9') || c == u'.');
        if (plain) {
            out += piece;
        } else {
            // A name that starts with D is read from the detail dataset and any other from the
            // master; mid(2) below takes off the two-character prefix.
            platform::DataSet *dataSet = DatasetByName(piece.startsWith(u'D') ? QStringLiteral("D") : QStringLiteral("M"));
            if (dataSet && !atEnd(dataSet)) {
                const platform::Field *field = dataSet->FieldByName(piece.mid(2).trimmed());
                double value = 0;
                if (!field->IsNull()) {
                    try {
                        value = field->AsFloat();
                    } catch (const platform::Exception &) {
                        value = 0;
                        if (unreadable && unreadable->isEmpty())
                            *unreadable = corelink::notANumberText(piece.trimmed(), field->AsString());
                    }
                }
                // Every digit the value has: what a total adds is not rounded first.
                out += QString::number(value, 'g', QLocale::FloatingPointShortest);
            } else if (withoutRow) {
                *withoutRow = true;
            }
        }
        piece.clear();
    };
    for (QChar c : expression) {
        if (cuts.contains(c)) {
            flush();
            out += c;
        } else {
            piece += c;
        }
    }
    // The last operand has no operator after it, so it is still waiting in piece.
    flush();
    return out;
}

void TVantrelReportStyle::addToSums()
{
    // A row left out would make a wrong figure: the total names the value instead.
    for (Accumulator &a : m_sums) {
        // A failed total stays failed, whatever later rows hold, until outputBlock resets it after
        // its band has been printed.
        if (!a.failure.isEmpty())
            continue;
        // A sum over no rows is 0: a field without a row adds nothing, and is no failure.
        bool withoutRow = false;
        const QString text = substituteFormula(a.expression, &a.failure, &withoutRow);
        if (!a.failure.isEmpty() || text.isEmpty() || withoutRow)
            continue;
        // The calculator is shared with computedText, so the text is set and parsed before its
        // result is asked for.
        m_calc.ParseString = text;
        m_calc.Parse();
        if (m_calc.ParseFailed())
            a.failure = corelink::notANumberText(a.expression, text);
        else
            a.value.add(double(m_calc.ParseValue()));
    }
}

// Works out a '&' cell. In a data band the formula is evaluated for the current row; elsewhere the
// text comes from a total that was gathered before. kind starts as Text and becomes Figure when a
// formatted number is returned.
QString TVantrelReportStyle::computedText(const TReportCell &source, const TReportLine &sourceLine, CellTextKind &kind)
{
    kind = CellTextKind::Text; // a failure names what went wrong in words
    const QString expression = sumExpression(source.SourceName);
    QString text;
    // The band is that of the line which opened the block, not of sourceLine, because merged lines
    // are output along with their owner.
    const bool dataBand = m_currentBandLine >= 0 && m_currentBandLine < int(m_layout.lines.size())
        && m_layout.lines[size_t(m_currentBandLine)]->BandProPerty == BandData;
    const Accumulator *total = nullptr;
    if (dataBand) {
        text = substituteFormula(expression);
    } else if (sourceLine.BandProPerty == BandBroughtForward && m_carried.contains(expression)) {
        // Brought forward: what the carried-forward line of the page before showed.
        total = &m_carried[expression];
    } else {
        // A brought-forward line comes here too while nothing has been carried for its expression,
        // as on the first page. No accumulator means an empty cell.
        total = findAccumulator(expression, accumulatorBand(sourceLine.BandProPerty));
    }
    if (total && !total->failure.isEmpty())
        return total->failure;
    if (total)
        text = totalText(total->value);
    if (text.isEmpty())
        return QString();
    m_calc.ParseString = text;
    m_calc.Parse();
    const double value = double(m_calc.ParseValue());
    // An amount in words is text, so it leaves before kind is set to Figure.
    if (source.UpperMoney)
        return CapitalizationCurrency(value);
    kind = CellTextKind::Figure;
    if (source.DisplayFormat.isEmpty())
        return platform::FormatFloat(QStringLiteral("####0.00"), value);
    // A DisplayFormat that is refused falls back to two decimals instead of stopping the
    // preparation.
    try {
        return platform::FormatFloat(source.DisplayFormat, value);
    } catch (const platform::Exception &) {
        return platform::FormatFloat(QStringLiteral("####0.00"), value);
    }
}

// Returns the text of a field and sets the type, picture and text kind of the page's cell on the
// way. A blob field is treated as a picture and gives no text.
QString TVantrelReportStyle::fieldText(const TReportCell &source, TReportCell &cell, platform::DataSet *dataSet)
{
    const QString name = GetFieldName(source.SourceName).isEmpty() ? source.SourceName : GetFieldName(source.SourceName);
    const platform::Field *field = dataSet->FieldByName(name);
    if (field->DataType() == platform::ftBlob) {
        if (field->IsNull())
            return QString();
        cell.CellType = IsBmp;
        cell.CellBitmap = field->AsBytes();
        // Data that starts with "BM" is kept as it is. Data that cannot be decoded leaves bmp
        // empty, so the cell becomes a picture cell without a picture.
        if (!cell.CellBitmap.startsWith("BM")) {
            // Page files hold pictures as BMP; a JPEG or PNG picture is converted once here.
            const QImage image = QImage::fromData(cell.CellBitmap);
            QByteArray bmp;
            QBuffer buffer(&bmp);
            if (!image.isNull() && buffer.open(QIODevice::WriteOnly))
                image.save(&buffer, "BMP");
            cell.CellBitmap = bmp;
        }
        return QString();
    }
    // A number, formatted or not, and a date are figures; anything else a field holds is a
    // text, a code of digits as much as a name.
    cell.TextKind = CellTextKind::Text;
    if (isNumericType(field->DataType())) {
        cell.TextKind = CellTextKind::Figure;
        try {
            if (source.UpperMoney) {
                cell.TextKind = CellTextKind::Text; // the amount in words
                return field->IsNull() ? QString() : CapitalizationCurrency(field->AsFloat());
            }
            // A money cell gets the plain value; its DisplayFormat is not applied.
            if (cell.CellType == IsMoney)
                return valueAsText(*field);
            // Without a format, ValueOrText chooses between the plain value and the field's own
            // display text. The same choice serves as the fallback when formatting fails.
            if (source.DisplayFormat.isEmpty())
                return source.ValueOrText ? valueAsText(*field) : field->DisplayText();
            return field->IsNull() ? QString() : platform::FormatFloat(source.DisplayFormat, field->AsFloat());
        } catch (const platform::Exception &) {
            return source.ValueOrText ? valueAsText(*field) : field->DisplayText();
        }
    }
    if (field->DataType() == platform::ftDate || field->DataType() == platform::ftDateTime) {
        cell.TextKind = CellTextKind::Figure;
        if (source.DisplayFormat.isEmpty() || field->IsNull())
            return field->DisplayText();
        try {
            return platform::FormatDateTime(source.DisplayFormat, field->AsDateTime());
        } catch (const platform::Exception &) {
            return field->DisplayText();
        }
    }
    // A time is a figure like a date, but DisplayFormat is not applied to it.
    if (field->DataType() == platform::ftTime)
        cell.TextKind = CellTextKind::Figure;
    return field->DisplayText();
}

// Copies the look of layout cell c to page cell n and then finds its text. blank leaves the text
// out, for the empty rows that pad a table; onlyForVar leaves out calculated cells, for a
// suppressed line that is printed for its variables.
void TVantrelReportStyle::fillCell(const TReportCell &c, TReportCell &n, const TReportLine &sourceLine, bool blank,
    bool onlyForVar)
{
    n.LeftMargin = c.LeftMargin;
    n.CellIndex = c.CellIndex;
    n.CellLeft = c.CellLeft;
    n.CellWidth = c.CellWidth;
    n.CellDragHeight = c.CellDragHeight;
    n.MinCellHeight = c.MinCellHeight;
    n.LeftLine = c.LeftLine;
    n.LeftLineWidth = c.LeftLineWidth;
    n.TopLine = c.TopLine;
    n.TopLineWidth = c.TopLineWidth;
    n.RightLine = c.RightLine;
    n.RightLineWidth = c.RightLineWidth;
    n.BottomLine = c.BottomLine;
    n.BottomLineWidth = c.BottomLineWidth;
    n.Diagonal = c.Diagonal;
    n.TextColor = c.TextColor;
    n.HorzAlign = c.HorzAlign;
    n.VertAlign = c.VertAlign;
    n.CellType = c.CellType;
    if (c.CellType == IsBmp)
        n.CellBitmap = c.CellBitmap;
    else if (c.CellType == IsBarCode)
        n.BarModuleWidth = c.BarModuleWidth;
    // White cells of data lines take alternating row colours. printLine raises m_rowCount before
    // the row is output, so the first row is number 1 and gets colour1, and the second gets
    // colour2. A cell with a colour of its own keeps it.
    if (sourceLine.BandProPerty == BandData && c.BackGroundColor == White)
        n.BackGroundColor = m_rowCount % 2 == 0 ? m_layout.colour2 : m_layout.colour1;
    else
        n.BackGroundColor = c.BackGroundColor;

    QString text;
    n.TextKind = CellTextKind::Typed;
    // A merged cell gets no text of its own, because its owner stands for the whole area.
    if (blank || c.OwnerCell || c.CellText.isEmpty()) {
        text.clear();
    } else if (!c.isBracketed()) {
        text = c.CellText;
    } else if (c.SourceKind == '`' || c.SourceKind == '^') {
        text = GetVarValue(c.SourceName);
        n.TextKind = GetVarKind(c.SourceName);
        // A '^' variable appears when the dataset read last has reached its end; until then the
        // cell stays empty. m_lastRead is set by 'D' and 'M' cells, so the order of cells in the
        // layout matters.
        if (c.SourceKind == '^') {
            // Before any dataset was read the detail's own end decides.
            if (!(m_lastRead ? atEnd(m_lastRead) : detailAtEnd()))
                text.clear();
        }
    } else if (c.SourceKind == 'D' || c.SourceKind == 'M') {
        platform::DataSet *dataSet = DatasetByName(QString(QChar(c.SourceKind)));
        m_lastRead = dataSet;
        if (dataSet && dataSet->Active() && !atEnd(dataSet))
            text = fieldText(c, n, dataSet);
    } else if (c.SourceKind == '&') {
        if (!onlyForVar)
            text = computedText(c, sourceLine, n.TextKind);
    }
    // Stored after the branches above, since fieldText may already have changed the type and
    // picture of n.
    n.CellText = text;
    n.logFont = c.logFont;
}

// Appends a filled copy of one layout line to m_page. Returns the largest number of cells that one
// of its cells owns, which outputBlock takes as the number of lines that must follow.
int TVantrelReportStyle::outputLine(int layoutIndex, bool blank, bool onlyForVar, bool firstOfRecord)
{
    const TReportLine &source = *m_layout.lines[size_t(layoutIndex)];
    // A detail row is added to the totals once: with the first line of its block, not for blank
    // rows, and not again in blocks after a page break, which print the same rows.
    if (firstOfRecord && !blank && !m_sums.isEmpty() && !m_pageBreakLineSeen && m_currentBandLine >= 0
        && m_layout.lines[size_t(m_currentBandLine)]->BandProPerty == BandData)
        addToSums();

    auto line = std::make_unique<TReportLine>();
    line->CellsHeight = source.CellsHeight;
    line->DragHeight = source.DragHeight;
    line->BandProPerty = source.BandProPerty;
    line->FixedHeight = source.FixedHeight;
    TReportLine *target = line.get();
    m_page.lines.push_back(std::move(line));
    int owned = 0;
    for (const TReportCell *c : std::as_const(source.Cells)) {
        // The handler is called before the page cell exists, so it can influence the values about
        // to be filled in but not the cell itself.
        if (SetCellProperty)
            SetCellProperty(*this);
        auto *n = new TReportCell;
        n->OwnerLine = target;
        target->Cells.append(n);
        owned = qMax(owned, int(c->OwnedCells.size()));
        fillCell(*c, *n, source, blank, onlyForVar);
        if (c->OwnerCell) {
            // The owner's line is output before the lines merged into it, so the map already holds
            // the page copy of the owner.
            if (TReportCell *owner = m_cellMap.value(c->OwnerCell))
                owner->AddOwnedCell(n);
        }
        // When a row repeats, the new copy replaces the old one in the map, so merged cells attach
        // to the row they were output with.
        if (!c->OwnedCells.isEmpty())
            m_cellMap.insert(c, n);
        n->CalcMinCellHeight();
    }
    return owned;
}

void TVantrelReportStyle::outputBlock(int L, bool blank, bool onlyForVar)
{
    const int lineCount = int(m_layout.lines.size());
    const QString &band = m_layout.lines[size_t(L)]->BandProPerty;
    int k = outputLine(L, blank, onlyForVar, true);
    int j = L + 1;
    for (int m = 0; m < k && j < lineCount; ++m, ++j)
        outputLine(j, blank, onlyForVar, false);
    if (band == BandData) {
        while (j < lineCount && m_layout.lines[size_t(j)]->BandProPerty == BandData) {
            k = outputLine(j, blank, onlyForVar, false);
            ++j;
            for (int m = 0; m < k && j < lineCount; ++m, ++j)
                outputLine(j, blank, onlyForVar, false);
        }
    }
    // Tells closePage that the page already has its footer.
    if (band == BandPageFooter)
        m_footerOnPage = true;
    // A total starts again once its band has been printed. The summary band is not in this list,
    // so its totals run through the whole preparation. A line printed for its variables shows no
    // total and resets none.
    if (!onlyForVar && bandIn(band, QStringLiteral("表尾页尾组尾启下页承上页"))) {
        for (Accumulator &a : m_sums) {
            if (a.band != band)
                continue;
            // Copied before the reset below, because the brought-forward line of the next page
            // shows this value.
            if (band == BandCarriedForward)
                m_carried.insert(a.expression, a);
            a.value = {};
            a.failure.clear();
        }
    }
}

void TVantrelReportStyle::clearPage()
{
    m_page.lines.clear();
    // The map points to cells of the page, so it has to be emptied along with the lines.
    m_cellMap.clear();
}

// Takes back the lines output after the page had count lines. printLine uses this for a row that
// turned out not to fit.
void TVantrelReportStyle::dropPageLines(size_t count)
{
    while (m_page.lines.size() > count) {
        TReportLine *line = m_page.lines.back().get();
        // An owner on an earlier line stays on the page and must forget the cell before it is
        // deleted.
        for (TReportCell *cell : std::as_const(line->Cells))
            if (cell->OwnerCell && cell->OwnerCell->OwnerLine != line)
                cell->OwnerCell->RemoveOwnedCell(cell);
        // Map entries that lead to cells of this line would otherwise dangle.
        for (auto it = m_cellMap.begin(); it != m_cellMap.end();)
            it = it.value()->OwnerLine == line ? m_cellMap.erase(it) : std::next(it);
        m_page.lines.pop_back();
    }
}

// Adds up the lines after the data that will still print on this page. With a group footer of 25,
// a carried-forward line of 20 and a page footer of 30, the result is 50 while rows remain. After
// the last row it is 55 without master grouping, as the group footer then takes the place of the
// carried-forward line.
int TVantrelReportStyle::roomAfterData(
    int dataLine, int lineCount, bool atEnd, bool masterGrouping, bool lastGroup) const
{
    // The rest of the data run and the lines merged into it belong to the row that was just
    // output, so counting starts after them.
    int j = dataLine + 1;
    while (j < lineCount && (m_layout.lines[size_t(j)]->BandProPerty == BandData || m_layout.lines[size_t(j)]->hasOwnedCell()))
        ++j;
    int room = 0;
    for (; j < lineCount; ++j) {
        const TReportLine &line = *m_layout.lines[size_t(j)];
        const QString &b = line.BandProPerty;
        bool prints = true;
        if (b == BandTitle || b == BandPageHeader || b == BandGroupHeader)
            prints = false; // these open a page, a table or a group
        else if (b == BandSummary)
            prints = atEnd && (!masterGrouping || lastGroup);
        else if (b == BandCarriedForward)
            prints = !atEnd || (masterGrouping && !lastGroup);
        else if (b == BandGroupFooter)
            prints = atEnd;
        // A "Var" line takes up room even when its band is suppressed, because it is then still
        // printed for its variables.
        if (prints || line.BandPrintProPerty == QStringLiteral("Var"))
            room += line.GetLineHeight();
    }
    return room;
}

// Ends the current page. An empty page writes no file and uses no number; otherwise the footer is
// added first, then the page is counted and saved, so files are numbered from 1.
void TVantrelReportStyle::closePage()
{
    if (!m_page.lines.empty()) {
        if (!m_footerOnPage)
            outputPageFooter();
        ++m_pageCounter;
        SaveTempFile(m_pageCounter);
    }
    clearPage();
    m_footerOnPage = false;
}

// Prints the page footers of the block now being printed, wherever they stand in it. printLine
// leaves them to this method, so they end up as the last lines of the page.
void TVantrelReportStyle::outputPageFooter()
{
    const int saved = m_currentBandLine;
    const int end = qMin(m_blockEnd, int(m_layout.lines.size()));
    for (int L = qMax(0, m_blockStart); L < end; ++L) {
        const TReportLine &line = *m_layout.lines[size_t(L)];
        if (line.BandProPerty != BandPageFooter || line.hasOwnedCell())
            continue;
        m_currentBandLine = L;
        outputBlock(L, false, false);
    }
    // computedText and outputLine go by m_currentBandLine, so the caller gets back the line it was
    // at.
    m_currentBandLine = saved;
    // The page is saved right after this, so the footer lines need their positions now.
    UpdatePrintLines();
}

// Where one preparation is: the group and block being printed and what is pending on the page.
struct TVantrelReportStyle::Pass
{
    // In bill mode rows are not moved to the next page and a full page is not closed by printLine;
    // closing is left to the TablePerPage test in printBlock.
    bool billMode = false;
    bool masterGrouping = false;
    int group = 0;
    int groups = 0;
    int dataLine = 1; // rows of a table
    int pageLimit = 0; // the lowest a line may reach on a page
    bool pageHeaderPending = true;
    // A data part ended because the page is full: the pass ends with a page break.
    bool pageFull = false;
    // The block of layout lines being printed (a page-break line starts a block of its own).
    int blockStart = 0;
    int blockEnd = 0;
    bool groupHeaderPending = true;
    // GroupStart is the first walk over the block. printLine sets AlsoData when it stops with rows
    // left, and printBlock turns that into ReStart for the next walk.
    GroupState state = GroupState::GroupStart;
    int resume = 0; // the row a part that ended with rows left goes on from

    bool lastGroup() const { return group == groups - 1; }
};

// Creates the totals before printing starts, one for each different pair of expression and band,
// so that cells with the same formula in the same band share one.
void TVantrelReportStyle::collectSums()
{
    m_sums.clear();
    for (int l = int(m_layout.lines.size()) - 1; l >= 0; --l) {
        const TReportLine &line = *m_layout.lines[size_t(l)];
        if (!bandIn(line.BandProPerty, QStringLiteral("启下页表尾组尾页尾总结承上页")))
            continue;
        for (const TReportCell *cell : std::as_const(line.Cells)) {
            if (!cell->isBracketed() || cell->SourceKind != '&')
                continue;
            const QString expression = sumExpression(cell->SourceName);
            if (!expression.isEmpty() && !findAccumulator(expression, accumulatorBand(line.BandProPerty)))
                m_sums.append({ expression, accumulatorBand(line.BandProPerty), {} });
        }
    }
}

// Gives the page the measures of the layout and sets the counters back. m_tableOnPage and
// m_tableNum count from 1, while m_pageCounter counts closed pages and starts at 0.
void TVantrelReportStyle::startPages()
{
    m_page.version = PageFileVersion;
    m_page.pageWidth = m_layout.pageWidth;
    m_page.pageHeight = m_layout.pageHeight;
    m_page.leftMargin = m_layout.leftMargin;
    m_page.topMargin = m_layout.topMargin;
    m_page.rightMargin = m_layout.rightMargin;
    m_page.bottomMargin = m_layout.bottomMargin;
    m_page.leftMarginMm = m_layout.leftMarginMm;
    m_page.topMarginMm = m_layout.topMarginMm;
    m_page.rightMarginMm = m_layout.rightMarginMm;
    m_page.bottomMarginMm = m_layout.bottomMarginMm;
    m_page.NewTable = m_layout.NewTable;
    m_page.DataLine = m_layout.DataLine;
    m_page.TablePerPage = m_layout.TablePerPage;
    clearPage();
    m_footerOnPage = false;
    m_blockStart = 0;
    m_blockEnd = int(m_layout.lines.size());
    m_tableNum = 1;
    m_pageCounter = 0;
    m_rowCount = 0;
    m_tableOnPage = 1;
    m_lastRead = nullptr;
    m_carried.clear();
}

TVantrelReportStyle::Grouping TVantrelReportStyle::grouping() const
{
    // The fields of the first group header: a master field groups by the master's records.
    Grouping g;
    for (const auto &line : m_layout.lines) {
        if (line->BandProPerty != BandGroupHeader)
            continue;
        for (const TReportCell *cell : std::as_const(line->Cells)) {
            if (!cell->isBracketed())
                continue;
            if (cell->SourceKind == 'M') {
                g.byMaster = true;
                // One master field decides the matter, so detail fields found before it in the
                // same header are dropped.
                g.detailFields.clear();
                break;
            }
            if (cell->SourceKind == 'D')
                g.detailFields.append(GetFieldName(cell->SourceName).isEmpty()
                        ? cell->SourceName
                        : GetFieldName(cell->SourceName));
        }
        // Later group headers have no influence on the grouping.
        break;
    }
    return g;
}

QList<QPair<int, int>> TVantrelReportStyle::layoutBlocks() const
{
    // A page-break line starts a block of its own: each block prints the rows from the first.
    const int lineCount = int(m_layout.lines.size());
    QList<QPair<int, int>> blocks;
    for (int L = 0; L < lineCount; ++L)
        if (L == 0 || m_layout.lines[size_t(L)]->BandProPerty == BandPageBreak)
            blocks.append({ L, lineCount });
    for (qsizetype b = 0; b + 1 < blocks.size(); ++b)
        blocks[b].second = blocks[b + 1].first;
    if (blocks.isEmpty())
        blocks.append({ 0, 0 });
    return blocks;
}

// Returns the row numbers of the detail dataset, one list per group. There are three cases: one
// group per master record, one per value of a detail field, or a single group with all rows.
QList<QVector<int>> TVantrelReportStyle::detailGroups(platform::DataSet *detail, platform::DataSet *master)
{
    const Grouping g = grouping();
    if (g.byMaster) {
        // The detail rows of a master record are those whose key fields hold the master's key values.
        if (!master || !master->Active())
            return {};
        QList<const platform::Field *> detailKeys;
        QList<const platform::Field *> masterKeys;
        for (const auto &[detailName, masterName] : masterLink()) {
            detailKeys.append(detail->FieldByName(detailName));
            masterKeys.append(master->FieldByName(masterName));
        }
        const RowGroups rows(*detail, detailKeys);
        QList<QVector<int>> groups;
        // A group is added for each master record, even one without detail rows, so that group
        // numbers match the master's record order. PreparePrint relies on this when it moves the
        // master along.
        for (master->First(); !master->Eof(); master->Next()) {
            QVariantList keys;
            for (const platform::Field *key : std::as_const(masterKeys))
                keys.append(key->Value());
            groups.append(rows.rowsHolding(keys));
        }
        master->First();
        return groups;
    }
    // If the header shows several detail fields, the first one makes the groups.
    if (!g.detailFields.isEmpty())
        return RowGroups(*detail, { detail->FieldByName(g.detailFields.first()) }).inOrderOfAppearance();
    // With no rows this is still one group, an empty one, so the layout is printed once.
    QVector<int> all(detail->RecordCount());
    std::iota(all.begin(), all.end(), 0);
    return { all };
}

void TVantrelReportStyle::PreparePrint(bool billMode)
{
    platform::DataSet *detail = DatasetByName(QStringLiteral("D"));
    platform::DataSet *master = DatasetByName(QStringLiteral("M"));
    // Both calls come before rows are read: the totals must exist before the first row is added,
    // and the counters must start fresh.
    collectSums();
    startPages();

    const bool detailUsable = detail && detail->Active();
    // Declared before walking and so destroyed after it: the group's row list is cleared first,
    // then the dataset goes back to its old row.
    DetailDatasetGuard guard(detailUsable ? detail : nullptr);
    for (const auto &binding : std::as_const(m_datasets)) {
        if (!binding.first || !binding.first->Active()) {
            message(QStringLiteral("DataSoure 或 MasterDataSource 没有设置"), QStringLiteral("警告"));
            continue;
        }
        binding.first->First();
    }

    Pass pass;
    pass.billMode = billMode;
    pass.masterGrouping = grouping().byMaster;
    pass.dataLine = dataLineRows();
    pass.pageLimit = m_layout.pageHeight - m_layout.bottomMargin;
    QList<QVector<int>> groups;
    // Without link fields the detail rows cannot be matched to master records, so the preparation
    // stops with no page.
    if (pass.masterGrouping && masterLink().isEmpty()) {
        message(
            QStringLiteral("主从数据没有关联字段 (MasterFields), 不能按主表分组"), QStringLiteral("警告"));
        clearPage();
        return;
    }
    if (detailUsable)
        groups = detailGroups(detail, master);
    else
        message(QStringLiteral("数据集没有设置或没有打开！"), QStringLiteral("警告"));

    pass.groups = int(groups.size());
    const QList<QPair<int, int>> blocks = layoutBlocks();
    // However the preparation ends, the detail dataset's end is its own again.
    const std::unique_ptr<DetailRows, void (*)(DetailRows *)> walking(
        &m_detailRows, [](DetailRows *rows) { rows->clear(); });
    for (pass.group = 0; pass.group < pass.groups; ++pass.group) {
        m_detailRows.select(detail, std::move(groups[pass.group]));
        // Rounds up: 7 rows with 3 per table make (7 + 2) / 3 = 3 tables.
        m_groupTableCount = (m_detailRows.count() + pass.dataLine - 1) / pass.dataLine;
        for (const auto &[blockStart, blockEnd] : blocks) {
            pass.blockStart = blockStart;
            pass.blockEnd = blockEnd;
            printBlock(pass);
        }
        // Keeps the master on the record whose group is printed next, so 'M' cells show the
        // matching values.
        if (pass.masterGrouping && master && master->Active() && !master->Eof())
            master->Next();
    }

    // Saves the last page, which is usually only partly filled; an empty one is skipped.
    closePage();
    m_currentBandLine = -1;
}

// Walks the layout lines of one block for the current group. When the data part stops with rows
// left, the walk starts again at the top of the block, so headers and footers come out anew around
// the remaining rows.
void TVantrelReportStyle::printBlock(Pass &pass)
{
    pass.groupHeaderPending = true;
    pass.state = GroupState::GroupStart;
    pass.resume = 0;
    // The page footer of the block being printed closes its pages.
    m_blockStart = pass.blockStart;
    m_blockEnd = pass.blockEnd;
    m_groupTableNum = 1;
    // The rows are summed once, in the first block.
    m_pageBreakLineSeen = pass.blockStart > 0;
    m_detailRows.first();

    // Each pass over the layout outputs at least one data row; a layout that cannot
    // place one is stopped instead of running forever.
    const qint64 maxPasses = 4 * qint64(m_detailRows.count()) + 16;
    // Counts the walks against the limit above: 10 rows allow 56 before the preparation is stopped
    // with a message.
    qint64 passes = 0;
    int L = pass.blockStart;
    while (L < pass.blockEnd) {
        const TReportLine &line = *m_layout.lines[size_t(L)];
        const QString &band = line.BandProPerty;
        const bool last = L == pass.blockEnd - 1;
        m_currentBandLine = L;
        if (last) {
            ++m_tableNum;
            ++m_groupTableNum;
        }
        // Merged lines print with their owner, and a run of data lines with its first.
        const bool skipped = line.hasOwnedCell()
            || (band == BandData && L > 0 && m_layout.lines[size_t(L - 1)]->BandProPerty == BandData);
        if (!skipped) {
            // Decided before settleHeaderPending, which may clear the very mark that lets this
            // header print.
            const bool suppressed = bandSuppressed(pass, L);
            if (!suppressed)
                settleHeaderPending(pass, L);
            printLine(pass, L, suppressed);
        }

        // The page is closed after the last line of the block, when it holds enough tables or the
        // data ran out of room. m_tableOnPage goes to 0 here because it is raised to 1 just below.
        if (last && (m_layout.TablePerPage <= m_tableOnPage || pass.pageFull)) {
            pass.pageHeaderPending = true;
            m_tableOnPage = 0;
            pass.pageFull = false;
            closePage();
        }
        if (last)
            ++m_tableOnPage;
        if (pass.state == GroupState::AlsoData && last) {
            if (++passes > maxPasses) {
                message(QStringLiteral("报表格式无法排完数据, 已停止"), QStringLiteral("警告"));
                break;
            }
            L = pass.blockStart;
            // ReStart makes printLine go on at pass.resume and keeps the page-break line from
            // printing again.
            pass.state = GroupState::ReStart;
        } else {
            ++L;
        }
    }
}

// Decides whether a line is left out at this point. For a "Var" line this means it is printed
// without its calculated cells, not that it disappears.
bool TVantrelReportStyle::bandSuppressed(const Pass &pass, int L) const
{
    const QString &band = m_layout.lines[size_t(L)]->BandProPerty;
    const bool atEnd = m_detailRows.atEnd();
    // The last group is known in both passes; the table total only in the second.
    const bool lastGroupDone = pass.lastGroup() && atEnd;
    // The title belongs to the first table of the first page.
    if (band == BandTitle)
        return m_pageCounter > 0 || m_tableOnPage > 1;
    if (band == BandGroupHeader)
        return !pass.groupHeaderPending;
    if (band == BandPageHeader)
        return !pass.pageHeaderPending;
    if (band == BandPageBreak) // it opens its block once, not again where the block goes on after a page
        return pass.state != GroupState::GroupStart;
    if (band == BandBroughtForward)
        return m_pageCounter == 0 && m_tableOnPage == 1;
    // While rows are left the group is not finished, so its footer waits for a later walk.
    if (band == BandGroupFooter)
        return pass.state == GroupState::AlsoData;
    if (band == BandCarriedForward)
        return pass.masterGrouping ? lastGroupDone : atEnd;
    if (band == BandPageFooter) // a page gets its footer when it is closed (closePage), as its last lines
        return true;
    if (band == BandSummary)
        return !lastGroupDone;
    return false;
}

// Clears the pending mark of group or page headers. With two page headers followed by data, the
// first finds another header and leaves the mark; the second finds the data and clears it, so both
// get printed.
void TVantrelReportStyle::settleHeaderPending(Pass &pass, int L) const
{
    const QString &band = m_layout.lines[size_t(L)]->BandProPerty;
    if (band != BandGroupHeader && band != BandPageHeader)
        return;
    // A run of headers of one kind prints whole: the mark is cleared at the last of them, where
    // the data, or the block's last line, comes next.
    int next = -1;
    for (int j = L + 1; j < pass.blockEnd; ++j) {
        const QString &b = m_layout.lines[size_t(j)]->BandProPerty;
        if (b == BandData || b == band) {
            next = j;
            break;
        }
    }
    if (next < 0 || m_layout.lines[size_t(next)]->BandProPerty == BandData || next == pass.blockEnd - 1)
        (band == BandGroupHeader ? pass.groupHeaderPending : pass.pageHeaderPending) = false;
}

// Data lines that show no detail field, for example fixed text or master fields, are printed once
// and not per row.
bool TVantrelReportStyle::printsDetailRows(int L, int blockEnd) const
{
    // A run of data lines repeats once per detail row when one of them shows a detail field.
    for (int j = L; j < blockEnd; ++j) {
        const TReportLine &probe = *m_layout.lines[size_t(j)];
        if (probe.BandProPerty != BandData)
            return false;
        for (const TReportCell *cell : std::as_const(probe.Cells))
            if (cell->isBracketed() && cell->SourceKind == 'D')
                return true;
    }
    return false;
}

// Returns two heights for the block. With a data line of 20, a carried-forward line of 15 and a
// page footer of 25, the first is 15 and the second is 60.
QPair<int, int> TVantrelReportStyle::roomForFooters(const Pass &pass, bool rowsFollow) const
{
    // What the footers of this part need below its rows, and what all lines but the
    // openers of a page, a table or a group take.
    int need = 0;
    int rest = 0;
    for (int j = pass.blockStart; j < pass.blockEnd; ++j) {
        const TReportLine *other = m_layout.lines[size_t(j)].get();
        const QString &b = other->BandProPerty;
        // The group footer counts once no rows follow, and the carried-forward line is left out at
        // the last row of a master group. The summary is skipped here, so it adds to neither
        // height.
        if (b == BandTitle || (b == BandGroupHeader && !pass.groupHeaderPending) || b == BandPageHeader
            || (pass.masterGrouping && b == BandCarriedForward
                && m_detailRows.recNo() == m_detailRows.count())
            || b == BandSummary || (b == BandGroupFooter && rowsFollow))
            continue;
        if (bandIn(b, QStringLiteral("启下页组尾总结")))
            need += other->GetLineHeight();
        rest += other->GetLineHeight();
    }
    return { need, rest };
}

// Prints one layout line, or a run of data lines once per detail row, and decides where the page
// or table ends. It stops early by setting pass.resume and AlsoData, from which printBlock starts
// the next walk. When it stops after a printed row, the detail cursor is moved on, so it stands on
// the row that resume names.
void TVantrelReportStyle::printLine(Pass &pass, int L, bool suppress)
{
    const TReportLine &line = *m_layout.lines[size_t(L)];
    const QString &band = line.BandProPerty;
    const bool last = L == pass.blockEnd - 1;
    const bool isDataLine = band == BandData && printsDetailRows(L, pass.blockEnd);
    // At least one repetition, so a data band without rows still prints once.
    const int repeat = isDataLine ? qMax(1, m_detailRows.count()) : 1;
    const int dataLine = pass.dataLine;

    bool blank = false;
    int rows = 0;
    int r = isDataLine && pass.state != GroupState::GroupStart ? pass.resume : 0;
    const bool keepRowsOnPage = isDataLine && !pass.billMode;
    while (r <= repeat - 1) {
        // The number of lines and a copy of the totals allow a row to be taken back if it does not
        // fit. In bill mode no copy is made, as rows are not taken back there.
        const size_t pageLinesBefore = m_page.lines.size();
        const QList<Accumulator> sumsBefore = keepRowsOnPage ? m_sums : QList<Accumulator>();
        if (isDataLine) {
            ++rows;
            ++m_rowCount;
        }
        if (suppress && line.BandPrintProPerty != QStringLiteral("Var"))
            suppress = false;
        else
            outputBlock(L, blank, suppress);
        UpdatePrintLines();

        // A row that leaves no room for the lines that must follow it on this
        // page goes to the next page; the first row of a part always stays.
        if (keepRowsOnPage && rows > 1 && !m_page.lines.empty()) {
            const bool atEnd = blank || r == repeat - 1;
            const int room = roomAfterData(L, pass.blockEnd, atEnd, pass.masterGrouping, pass.lastGroup());
            // With a limit of 1040, a row that ends at 1000 and must be followed by 50 units of
            // footers goes to the next page.
            if (m_page.lines.back()->LineRect.bottom + room > pass.pageLimit) {
                dropPageLines(pageLinesBefore);
                // Dropping the lines does not undo the additions, so without this the row would be
                // counted twice, here and on the next page.
                m_sums = sumsBefore;
                --rows;
                --m_rowCount;
                if (!blank) {
                    // The dropped row itself is the one to go on from, hence r and not r + 1, and
                    // the detail cursor is left on it. A dropped blank row needs no second try.
                    pass.resume = r;
                    pass.state = GroupState::AlsoData;
                }
                pass.pageFull = true;
                return;
            }
        }

        if (r == repeat - 1 && rows != dataLine && isDataLine && m_layout.NewTable) {
            // Sets r back so that the loop runs for the missing rows. With 7 rows in tables of 5,
            // the second table reaches r = 6 after 2 rows; r becomes 3, and the steps 4, 5 and 6
            // print the three blank rows.
            r = r - dataLine + rows;
            blank = true;
        }

        const int bottom = m_page.lines.empty() ? 0 : m_page.lines.back()->LineRect.bottom;
        const auto [footers, rest] = roomForFooters(pass, r < repeat - 1);
        const int need = bottom + footers;

        // The part ends when the footers would no longer fit or the table has its number of rows.
        // Only lack of room outside bill mode asks for a page break; a full table leaves that to
        // TablePerPage.
        if (isDataLine && (pass.pageLimit < need || dataLine <= rows)) {
            if (pass.pageLimit < need && !pass.billMode)
                pass.pageFull = true;
            if (r < repeat - 1 && !blank) {
                pass.resume = r + 1;
                pass.state = GroupState::AlsoData;
            }
            m_detailRows.next();
            return;
        }
        // At the end of the block, or at a page break, the page is closed now if the block's lines
        // would not fit below what is already there.
        if ((last || band == BandPageBreak) && !pass.billMode && bottom > pass.pageLimit - rest) {
            const bool rowsLeft = r < repeat - 1 && !blank;
            if (rowsLeft) {
                pass.resume = r + 1;
                pass.state = GroupState::AlsoData;
            }
            pass.pageHeaderPending = true;
            m_tableOnPage = 0;
            pass.pageFull = false;
            closePage();
            // The rows left go on in the next pass, after the new page's headers, not also here.
            if (rowsLeft && isDataLine) {
                m_detailRows.next();
                return;
            }
        }
        // Moves on after each printed row, blank ones included, so the end of the detail rows is
        // reached after the last real one and footers can test for it.
        if (isDataLine)
            m_detailRows.next();
        ++r;
    }
}

bool TVantrelReportStyle::atEnd(const platform::DataSet *dataSet) const
{
    // While a preparation walks the detail rows, those of the group being printed are all there is.
    if (dataSet && dataSet == m_detailRows.dataSet())
        return m_detailRows.atEnd();
    return !dataSet || dataSet->Eof();
}

// Empty until SaveTempFile has created the directory, that is, before the first page is saved.
QString TVantrelReportStyle::tempFilePath(int pageNumber) const
{
    if (!m_jobDir)
        return QString();
    return m_jobDir->filePath(QString::number(pageNumber) + QStringLiteral(".Tmp"));
}

void TVantrelReportStyle::SaveTempFile(int pageNumber)
{
    // The directory is created with the first page and shared by the later ones. If it cannot be
    // created, the error reaches the caller of PreparePrint.
    if (!m_jobDir) {
        m_jobDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavor-report-XXXXXX"));
        if (!m_jobDir->isValid())
            throw ELayoutFileError(QStringLiteral("无法创建报表临时目录: %1").arg(m_jobDir->errorString()));
    }
    // A page file lives only as long as its job, in a directory of its own: no need to sync it to disk.
    writeFileAtomically(tempFilePath(pageNumber), writePageFile(m_page), platform::FileDurability::Scratch);
}

void TVantrelReportStyle::LoadTempFile(const QString &fileName)
{
    // The file is read completely before m_page is replaced. The map is cleared afterwards,
    // because its entries point to cells of the page that has gone.
    m_page = readPageFile(readFileBytes(fileName));
    m_cellMap.clear();
}

void TVantrelReportStyle::DeleteAllTempFiles()
{
    // Destroying the QTemporaryDir removes the directory with its page files; the next
    // SaveTempFile starts a new one.
    m_jobDir.reset();
}

} // namespace report
