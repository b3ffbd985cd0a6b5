#pragma once

// The output-field step without its window: the output rows in output order,
// aggregates checked against the data type, output names, and the write-back
// into a definition.

#include "userreport/definitions/repquery.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace userreport {

// Output names and view aliases are 40-byte GBK columns.
constexpr int OutputNameBytes = 40;

// The longest start of `text` that fits in `bytes` GBK bytes, never half a character.
QString leftGbkBytes(const QString &text, int bytes);

// Why an output name cannot be used, naming the character: a reference [name]
// ends at the first "]" (and a "[" opens another), and the stored line cannot
// carry a control character. Empty for a usable name.
QString OutputNameRefusal(const QString &name);

struct OutputRow
{
    QString View_Alias;
    QString EName;
    QString CName;
    QString DataType;
    QString Aggerate;
    QString OutputName;
    bool isUserField() const { return View_Alias == UserFieldAlias; }
    // The grid's "字段" text.
    QString AliasAndField() const { return isUserField() ? EName : View_Alias + QLatin1Char('.') + CName; }
};

class OutputFieldRows
{
public:
    const std::vector<OutputRow> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    const OutputRow &row(int i) const { return m_rows.at(size_t(i)); }

    // Rows of the definition's output fields, names and aggregates as stored.
    void load(const TRepQuery &query);
    // A catalogue column: named after its caption, cut to the column and unique.
    int addColumn(const TRepField &column);
    // A user-defined field; the name is the one given in its dialog.
    int addUserField(const QString &expression, const QString &outputName, const QString &dataType);
    void setUserField(int i, const QString &expression, const QString &outputName, const QString &dataType);
    void removeAt(int i);
    // Exchanges the row with its neighbour; returns the row's new index.
    int moveUp(int i);
    int moveDown(int i);
    // Takes the order a sorted grid shows, as the rows' present indices.
    bool reorder(const std::vector<int> &order);
    // Typed into the grid; cut to the column.
    void setOutputName(int i, const QString &name);
    // Checks the aggregate against the row's data type (raises with the
    // message to show) and names the row after it.
    void setAggregate(int i, const QString &aggregate);

    // The repeated output names, letter case ignored, as '"name" ' each in the
    // order first met; empty when none repeats.
    QString FindDuplicateNames() const;
    // The first row whose output name is refused (OutputNameRefusal), or -1.
    int FindUnusableName() const;
    // False (and the row) when something is totalled and a user field is not.
    bool UserFieldsAggregated(int *firstOffending = nullptr) const;
    // Replaces the definition's output fields; an unaggregated definition loses its filter on totals.
    void StoreOutputFields(TRepQuery &query) const;

private:
    QString uniqueName(const QString &caption, const QString &suffix, int except) const;
    std::vector<OutputRow> m_rows;
};

} // namespace userreport
