#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class DataSet;
class DataSource;
class Field;
class TF1Book;
} // namespace platform

namespace widgets {
class TGXDBGridColumns;
class TTSDoubleDBGrid;
} // namespace widgets

// Writes the records of a dataset into a sheet as a printable report: print
// header and footer, title, subtitle, one or two rows of column heads, one
// row per record, summary; then the print area and the repeated head rows.

namespace server {

// A head: one field, or a caption over sub-heads.
struct TNestedColumn
{
    QString FieldName;
    QString Caption;
    int Width = 64; // pixels
    QFont Font;
    QList<TNestedColumn> NestedColumns;

    // "TNestedColumn" for a head without a field name.
    QString DisplayName() const { return FieldName.isEmpty() ? QStringLiteral("TNestedColumn") : FieldName; }
    // Stores the name; when the dataset has the field, the caption becomes its display label.
    void SetFieldName(const QString &name, const platform::DataSet *dataSet);
    // The field of the dataset by this head's name, or null.
    platform::Field *GetField(const platform::DataSet *dataSet) const;
};

using TNestedColumns = QList<TNestedColumn>;

// One head per grid column: title caption, field name, width and font.
TNestedColumns nestedColumnsFromGrid(const widgets::TGXDBGridColumns &columns);
// The double-title grid's groups: a group over two or more columns becomes a
// head with those columns as sub-heads; without groups, as from its columns.
TNestedColumns nestedColumnsFromDoubleGrid(widgets::TTSDoubleDBGrid &grid);

// First and last row and column of a part of the report.
struct SheetArea
{
    int r1 = 1, c1 = 1, r2 = 1, c2 = 1;
    bool operator==(const SheetArea &) const = default;
};

class TReportToF1Book
{
public:
    platform::DataSource *DataSource = nullptr;
    platform::TF1Book *DestF1Book = nullptr;
    QString Header = QStringLiteral("&A");
    QString Footer = QStringLiteral("第&P页");
    QStringList Title;
    QStringList Subtitle;
    TNestedColumns TableHeads;
    QStringList Summary;
    // Screen resolution the head widths (pixels) are converted with.
    int PixelsPerInch = 96;

    int Tab_Cell() const { return m_tabCell; }
    void SetTab_Cell(int value) { m_tabCell = value < 0 ? 0 : value; }

    // Each Before event may clear goOn to skip its part (ConvBefore: everything).
    std::function<void(TReportToF1Book &, bool &goOn)> ConvBefore;
    std::function<void(TReportToF1Book &, QString &text, bool &goOn)> InsertHeaderBefore;
    std::function<void(TReportToF1Book &, QString &text, bool &goOn)> InsertFooterBefore;
    std::function<void(TReportToF1Book &, QStringList &lines, bool &goOn)> InsertTitleBefore;
    std::function<void(TReportToF1Book &, QStringList &lines, bool &goOn)> InsertSubtitleBefore;
    std::function<void(TReportToF1Book &, QStringList &lines, bool &goOn)> InsertSummaryBefore;
    std::function<void(TReportToF1Book &, TNestedColumns &heads, bool &goOn)> InsertTabHeadBefore;
    std::function<void(TReportToF1Book &, TNestedColumns &heads, bool &goOn)> InsertTabBodyBefore;
    std::function<void(TReportToF1Book &)> ConvAfter;

    // The whole export; nothing happens without an open dataset or a sheet.
    void Conversion();

    // Writes one line from (row, column), cut at tabs when Tab_Cell is set;
    // returns the last column used.
    int InsertLine(int row, int column, const QString &line);

    SheetArea titleArea() const { return m_title; }
    SheetArea subtitleArea() const { return m_subtitle; }
    SheetArea headArea() const { return m_heads; }
    SheetArea bodyArea() const { return m_body; }
    SheetArea summaryArea() const { return m_summary; }

protected:
    virtual SheetArea RealInsTabHead(const SheetArea &start);
    virtual SheetArea RealInsTabBody(const SheetArea &start);

public:
    virtual ~TReportToF1Book() = default;

private:
    platform::DataSet *dataSet() const;
    SheetArea insertLines(const SheetArea &start, const QStringList &lines, int points, bool bold);
    void frame(const SheetArea &area, bool inner);

    int m_tabCell = 0;
    SheetArea m_title, m_subtitle, m_heads, m_body, m_summary;
};

} // namespace server
