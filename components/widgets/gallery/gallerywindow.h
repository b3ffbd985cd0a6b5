/*
 * Declares the demo window that owns its datasets and their data sources, and hands out the few
 * widgets and the notes source that the screenshot run needs to open popups and editors.
 */
#pragma once

#include <QWidget>
#include <memory>

namespace platform {
class DataSource;
class MemDataSet;
} // namespace platform

namespace widgets {
class TTSCharEdit;
class TTSLevelComboBox;
class TTSBtnNumEdit;
} // namespace widgets

// Every form control of the library with sample data, for a person to look at.
class GalleryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget *parent = nullptr);
    // Must be defined where MemDataSet and DataSource are complete types, since unique_ptr cannot
    // delete a type that is only forward-declared.
    ~GalleryWindow() override;

    widgets::TTSBtnNumEdit *calculatorOwner() const { return m_calculatorOwner; }
    widgets::TTSLevelComboBox *levelCombo() const { return m_levelCombo; }
    platform::DataSource *notesSource() const;

    void openCalculator();
    void openBlobEditor(bool memo);

private:
    // Each dataset stands before its source: members are destroyed in reverse, so the source goes
    // first.
    std::unique_ptr<platform::MemDataSet> m_operators;
    std::unique_ptr<platform::DataSource> m_operatorSource;
    std::unique_ptr<platform::MemDataSet> m_login;
    std::unique_ptr<platform::DataSource> m_loginSource;
    std::unique_ptr<platform::MemDataSet> m_notes;
    std::unique_ptr<platform::DataSource> m_notesSource;
    widgets::TTSBtnNumEdit *m_calculatorOwner = nullptr;
    widgets::TTSLevelComboBox *m_levelCombo = nullptr;
};
