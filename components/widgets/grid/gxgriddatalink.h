#pragma once

#include "platform/db/datalink.h"

#include "corelink/currency.h"

#include <QString>
#include <optional>
#include <QVector>

namespace widgets {

class TTsCustomDBGrid;
class TGXColumn;

// The grid's data link: the map from data columns to dataset fields, and the dataset's
// notifications passed on to the grid.
class TGXGridDataLink : public platform::DataLink
{
public:
    explicit TGXGridDataLink(TTsCustomDBGrid *grid);
    ~TGXGridDataLink() override;

    // Adds the field of that name (an unmapped entry when the map is sparse and the name
    // is missing; an unknown name raises otherwise). Always true.
    bool AddMapping(const QString &fieldName);
    void ClearMapping();
    int GetMappedIndex(int column) const;
    platform::Field *GetFields(int column) const;
    bool GetDefaultFields() const;
    int FieldCount() const { return int(m_map.size()); }
    bool sparseMap() const { return m_sparseMap; }
    void setSparseMap(bool value) { m_sparseMap = value; }

    // The current record was changed through the grid (editing).
    void Modified() { m_modified = true; }
    bool isModified() const { return m_modified; }
    bool inUpdateData() const { return m_inUpdateData; }
    void Reset();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void FocusControl(platform::Field **field) override;
    void LayoutChanged() override;
    void RecordChanged(platform::Field *field) override;
    void UpdateData() override;

private:
    TTsCustomDBGrid *m_grid;
    QVector<int> m_map;
    bool m_modified = false;
    bool m_inUpdateData = false;
    bool m_sparseMap = false;
};

// What a footer shows for a total beyond what money holds.
inline const QString FooterTooLargeText = QStringLiteral("合计过大");

// One per column: the footer value over all records of the dataset. A full pass over the
// rows runs only when the rows change wholesale (open, refresh, filter, delete); an edit or
// insert is folded in when it is posted, and the value shown while a record is being
// edited is the posted total with that record's old value replaced by the edit buffer's.
class TGXCalcDataLink : public platform::DataLink
{
public:
    explicit TGXCalcDataLink(TGXColumn *column);
    // Recomputes over every record.
    void SetCalcValue();
    // The footer value now (the record being edited counted with its buffer); none when
    // it is beyond what money holds.
    std::optional<corelink::Currency> value() const;
    // Records the value counts (the average's divisor), the edited record included.
    qint64 count() const;
    // Full passes over the rows so far (for tests and the benchmark).
    int fullPasses() const { return m_fullPasses; }

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override { (void)distance; }
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(platform::Field *field) override;
    void UpdateData() override;

private:
    // A record's value: raw currency units, or one beyond what money holds.
    struct Amount
    {
        qint64 raw = 0;
        bool beyond = false;
    };
    struct Totals
    {
        __int128 sum = 0; // raw currency units: no sum of amounts overflows it
        qint64 count = 0;
        qint64 valued = 0; // records with an amount: max and min skip NULL
        qint64 beyond = 0; // records with a value beyond what money holds
        qint64 max = 0;
        qint64 min = 0;
    };
    void beginPending();
    bool applyPending();
    static std::optional<Amount> amountOf(double value);
    // The stored (posted) value of a row; none for null.
    std::optional<Amount> storedValue(int row) const;
    std::optional<Amount> bufferValue() const;
    void add(Totals &t, std::optional<Amount> v) const;
    void remove(Totals &t, std::optional<Amount> v, bool &needFull) const;
    std::optional<corelink::Currency> result(const Totals &t) const;
    // The totals of every posted row but the one being edited (its old value may have been
    // the extreme, so the next one has to be found among the others).
    const Totals &totalsWithoutPending() const;
    void publish();

    TGXColumn *m_column;
    Totals m_totals;
    bool m_valid = false;
    // An edit or insert in progress: the record's posted value and the row count before it.
    bool m_pending = false;
    bool m_pendingInsert = false;
    std::optional<Amount> m_pendingOld;
    int m_pendingBase = 0;
    platform::TBookmarkStr m_pendingBookmark;
    // totalsWithoutPending(), found once per edit.
    mutable std::optional<Totals> m_othersCache;
    // Rows changed while the dataset's controls were disabled: the next change recomputes.
    bool m_dirty = false;
    int m_fullPasses = 0;
};

} // namespace widgets
