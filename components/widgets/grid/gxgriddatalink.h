#pragma once

#include "platform/db/datalink.h"

#include <QString>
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

// One per column: the footer value over all records of the dataset.
class TGXCalcDataLink : public platform::DataLink
{
public:
    explicit TGXCalcDataLink(TGXColumn *column);
    void SetCalcValue();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override { (void)distance; }
    void RecordChanged(platform::Field *field) override;

private:
    TGXColumn *m_column;
};

} // namespace widgets
