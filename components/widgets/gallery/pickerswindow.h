#pragma once

#include <QDir>
#include <QWidget>
#include <memory>

namespace platform {
class DataSource;
class MemDataSet;
} // namespace platform

namespace widgets {
class TTSCalendarPicker;
class TTSDBLookupCombox;
class TTSDBTreeViewCombox;
class TTSExDBLookupCombox;
class TTSDBNewLookupCombox;
} // namespace widgets

// The drop-down pickers over a small demo catalogue, for a person to look at.
class PickersWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PickersWindow(QWidget *parent = nullptr);
    ~PickersWindow() override;

    // Saves the window, then each picker open (the window with its drop-down drawn over it).
    bool screenshots(const QDir &dir);

private:
    // The window as it looks with the given top-level drop-downs open over it.
    QImage composite(const QList<QWidget *> &popups) const;

    std::unique_ptr<platform::MemDataSet> m_goods;
    std::unique_ptr<platform::DataSource> m_goodsSource;
    std::unique_ptr<platform::MemDataSet> m_units;
    std::unique_ptr<platform::MemDataSet> m_sale;
    std::unique_ptr<platform::DataSource> m_saleSource;
    widgets::TTSDBLookupCombox *m_lookup = nullptr;
    widgets::TTSExDBLookupCombox *m_exLookup = nullptr;
    widgets::TTSDBTreeViewCombox *m_tree = nullptr;
    widgets::TTSCalendarPicker *m_calendar = nullptr;
    widgets::TTSDBNewLookupCombox *m_listCombo = nullptr;
};
