#include "components/widgets/grid/gxgriddatalink.h"

#include "components/widgets/grid/gxcolumn.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace widgets {

namespace {
constexpr int MaxMapSize = 0x0FFFFFFF;
}

TGXGridDataLink::TGXGridDataLink(TTsCustomDBGrid *grid)
    : m_grid(grid)
{
}

TGXGridDataLink::~TGXGridDataLink()
{
    ClearMapping();
}

bool TGXGridDataLink::AddMapping(const QString &fieldName)
{
    if (m_map.size() >= MaxMapSize)
        RaiseGridError(QStringLiteral("Too many columns"));
    platform::DataSet *ds = dataSet();
    platform::Field *field = nullptr;
    if (ds) {
        if (m_sparseMap)
            field = fieldName.isEmpty() ? nullptr : ds->FindField(fieldName);
        else
            field = ds->FieldByName(fieldName);
    }
    if (m_map.capacity() == m_map.size())
        m_map.reserve(std::max<qsizetype>(8, m_map.size() * 2));
    m_map.append(field ? field->Index() : -1);
    return true;
}

void TGXGridDataLink::ClearMapping()
{
    m_map.clear();
}

int TGXGridDataLink::GetMappedIndex(int column) const
{
    return column >= 0 && column < m_map.size() ? m_map[column] : -1;
}

platform::Field *TGXGridDataLink::GetFields(int column) const
{
    const int index = GetMappedIndex(column);
    platform::DataSet *ds = dataSet();
    if (index < 0 || !ds || index >= ds->FieldCount())
        return nullptr;
    return ds->Fields(index);
}

bool TGXGridDataLink::GetDefaultFields() const
{
    // Every dataset here makes its fields from its columns unless told otherwise.
    if (!m_sparseMap)
        return true;
    return !m_map.contains(-1);
}

void TGXGridDataLink::Reset()
{
    platform::DataSet *ds = dataSet();
    if (!m_modified) {
        if (ds && (ds->State() == platform::dsEdit || ds->State() == platform::dsInsert))
            ds->Cancel();
    } else {
        RecordChanged(nullptr);
    }
}

void TGXGridDataLink::ActiveChanged()
{
    m_grid->LinkActive(Active());
}

void TGXGridDataLink::DataSetChanged()
{
    m_grid->DataChanged();
    m_modified = false;
}

void TGXGridDataLink::DataSetScrolled(int distance)
{
    m_grid->Scroll(distance);
}

void TGXGridDataLink::EditingChanged()
{
    m_grid->EditingChanged();
}

void TGXGridDataLink::FocusControl(platform::Field **field)
{
    if (!field || !*field)
        return;
    m_grid->SetSelectedField(*field);
    if (m_grid->SelectedField() == *field) {
        m_grid->setFocus();
        *field = nullptr;
    }
}

void TGXGridDataLink::LayoutChanged()
{
    const bool was = m_grid->layoutFromDataSet();
    m_grid->setLayoutFromDataSet(true);
    try {
        m_grid->linkLayoutChanged();
    } catch (...) {
        m_grid->setLayoutFromDataSet(was);
        throw;
    }
    m_grid->setLayoutFromDataSet(was);
}

void TGXGridDataLink::RecordChanged(platform::Field *field)
{
    m_grid->RecordChanged(field);
    m_modified = false;
}

void TGXGridDataLink::UpdateData()
{
    m_inUpdateData = true;
    // Writing an editor's text back comes with the editing columns.
    m_modified = false;
    m_inUpdateData = false;
}

// ---------------------------------------------------------------- TGXCalcDataLink

TGXCalcDataLink::TGXCalcDataLink(TGXColumn *column)
    : m_column(column)
{
    SetCalcValue();
}

void TGXCalcDataLink::ActiveChanged()
{
    if (Active() && dataSet())
        setBufferCount(dataSet()->RecordCount() + 15);
    SetCalcValue();
}

void TGXCalcDataLink::DataSetChanged()
{
    if (Active() && dataSet())
        setBufferCount(dataSet()->RecordCount() + 15);
    SetCalcValue();
}

void TGXCalcDataLink::RecordChanged(platform::Field *field)
{
    (void)field;
    SetCalcValue();
}

void TGXCalcDataLink::SetCalcValue()
{
    double &v = m_column->CalcValue;
    v = 0;
    platform::DataSet *ds = dataSet();
    if (!ds || m_column->CalcType == ctNone || !ds->Active())
        return;
    platform::Field *field = m_column->GetField();
    if (!field)
        return;
    const bool inserting = ds->State() == platform::dsInsert;
    if (ds->RecordCount() == 0) {
        if (inserting)
            v = m_column->CalcType == ctCount ? 1 : field->AsFloat();
        return;
    }
    const int saved = ds->readRow();
    const int last = (inserting && RecordCount() != 1) ? ds->RecordCount() : ds->RecordCount() - 1;
    const TGXCalcType type = m_column->CalcType;
    if (type == ctMax || type == ctMin)
        v = field->AsFloat();
    try {
        for (int r = 0; r <= last && r < RecordCount(); ++r) {
            setActiveRecord(r);
            const double x = field->AsFloat();
            switch (type) {
            case ctSum:
            case ctAveg:
                v += x;
                break;
            case ctCount:
                v += 1;
                break;
            case ctMax:
                if (x > v)
                    v = x;
                break;
            case ctMin:
                if (x < v)
                    v = x;
                break;
            case ctNone:
                break;
            }
        }
    } catch (...) {
        ds->setReadRow(saved);
        throw;
    }
    ds->setReadRow(saved);
    if (type == ctAveg)
        v /= ds->RecordCount();
}

} // namespace widgets
