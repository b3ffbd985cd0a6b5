#pragma once

#include <QWidget>
#include <memory>

namespace platform {
class DataSource;
class MemDataSet;
} // namespace platform

namespace widgets {
class TFlatDBGrid;
class TTSDBMoneyGrid;
} // namespace widgets

// The grids of the control library over demo data, for a person to look at.
class GridGalleryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GridGalleryWindow(QWidget *parent = nullptr);
    ~GridGalleryWindow() override;

    widgets::TFlatDBGrid *flatGrid() const { return m_flat; }
    widgets::TTSDBMoneyGrid *dataGrid() const { return m_data; }
    widgets::TTSDBMoneyGrid *emptyGrid() const { return m_empty; }
    widgets::TFlatDBGrid *unboundGrid() const { return m_unbound; }
    // Sale lines in ledger money columns with a sum footer, editable.
    widgets::TTSDBMoneyGrid *moneyGrid() const { return m_money; }
    platform::MemDataSet *saleLines() const { return m_sale.get(); }
    // Held bills whose lines are a nested-dataset field: its edit button floats the lines.
    widgets::TTSDBMoneyGrid *billGrid() const { return m_billGrid; }

private:
    std::unique_ptr<platform::MemDataSet> m_lines;
    std::unique_ptr<platform::DataSource> m_linesSource;
    std::unique_ptr<platform::MemDataSet> m_stock;
    std::unique_ptr<platform::DataSource> m_stockSource;
    std::unique_ptr<platform::MemDataSet> m_none;
    std::unique_ptr<platform::DataSource> m_noneSource;
    widgets::TFlatDBGrid *m_flat = nullptr;
    widgets::TTSDBMoneyGrid *m_data = nullptr;
    widgets::TTSDBMoneyGrid *m_empty = nullptr;
    widgets::TFlatDBGrid *m_unbound = nullptr;
    std::unique_ptr<platform::MemDataSet> m_sale;
    std::unique_ptr<platform::DataSource> m_saleSource;
    widgets::TTSDBMoneyGrid *m_money = nullptr;
    std::unique_ptr<platform::MemDataSet> m_bills;
    std::unique_ptr<platform::DataSource> m_billsSource;
    widgets::TTSDBMoneyGrid *m_billGrid = nullptr;
};
