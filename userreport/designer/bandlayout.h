#pragma once

// The bands of a print style beside the sheet that holds them: page title,
// content and summary, and a header and a footer per group. Every command
// here changes the sheet's rows and the bands' row numbers together, so the
// bands always follow each other without gaps in the order title, headers
// 1..g, content, footers g..1, summary. A command that would break that
// order is refused and changes nothing.

#include "userreport/formula/bandformat.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TF1Book;
}

namespace userreport {

class TRepQuery;

// Labels of the fixed bands in the label column.
inline const QString TitleLabel = QStringLiteral("页标题区");
inline const QString ContentLabel = QStringLiteral("内容区");
inline const QString SummaryLabel = QStringLiteral("总结区");

// Colours as the sheet takes them (0x00BBGGRR).
constexpr uint32_t rgbColour(int red, int green, int blue)
{
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

class BandLayout
{
public:
    BandLayout();
    BandLayout(const BandLayout &) = delete;
    BandLayout &operator=(const BandLayout &) = delete;

    TKvBandFormat TitleFormat;
    TKvBandFormat ContentFormat;
    TKvBandFormat SummaryFormat;
    // Header of group k at 2(k-1), its footer at 2(k-1)+1; group 1 outermost.
    std::vector<std::unique_ptr<TKvBandFormat>> GroupFormats;

    int groupCount() const { return int(GroupFormats.size() / 2); }
    // The band a row belongs to (title, content, summary, then groups in list
    // order); null below the summary band.
    TKvBandFormat *bandOfRow(int row);
    // The list position of a group band, -1 for the fixed bands.
    int positionOf(const TKvBandFormat *band) const;
    QString labelOf(const TKvBandFormat *band) const;
    static QString groupLabel(int position);
    uint32_t colourOf(const TKvBandFormat *band) const;

    // Replaces the sheet and the bands with the default layout of the report.
    void NewLayout(platform::TF1Book &book, const TRepQuery &query);
    // Rewrites the label column from the bands; keeps the selection.
    void RedrawAreaLabels(platform::TF1Book &book);

    // Inserts r2-r1+1 rows below row r1 into r1's band; false when nothing changed.
    bool InsertRows(platform::TF1Book &book, int r1, int r2);

    enum class DeleteOutcome {
        Deleted,
        NotInBands,        // starts below the summary band: nothing to do
        FirstRowProtected, // a first row of title, content or summary
        LastRowOfGroup,    // a group band keeps at least one row
        CrossesBands,      // runs out of the band it starts in
    };
    DeleteOutcome DeleteRows(platform::TF1Book &book, int r1, int r2);
    static QString deleteRefusalText(DeleteOutcome outcome);

    // Adds the innermost group around the content band; an empty condition adds nothing.
    bool InsertGroup(platform::TF1Book &book, const QString &condition);
    // The group (0-based) whose header or footer holds the row, -1 for none.
    int groupOfRow(int row) const;
    void DeleteGroup(platform::TF1Book &book, int group);
    // The header band holding the row, or null (footers and fixed bands have no own condition to set).
    TKvBandFormat *groupHeaderOfRow(int row);

    // Band text: title, content, summary, then the group bands; lines joined with CR LF.
    QString BandText() const;
    // Reads band text into the model, all or nothing: raises platform::Exception
    // for fewer than three lines, a line that does not read, or bands that do
    // not follow each other as the designer lays them out.
    void ReadBandText(const QString &text);

    // A condition typed in an editor, with its line breaks as the band lines
    // store them (CR LF), so no bare CR or LF reaches a band line.
    static QString normalizeCondition(const QString &condition);

private:
    std::vector<TKvBandFormat *> bandsInSheetOrder();
    void shift(std::initializer_list<TKvBandFormat *> bands, int by);
    void insertAreaRows(platform::TF1Book &book, TKvBandFormat &band, int r1, int r2);
    void insertGroupRows(platform::TF1Book &book, TKvBandFormat &band, int r1, int r2, int position);
};

} // namespace userreport
