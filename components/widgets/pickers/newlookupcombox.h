#pragma once

#include <QComboBox>
#include <QVector>
#include <functional>
#include <memory>

namespace platform {
class DataSet;
class DataSource;
class Field;
class FieldDataLink;
} // namespace platform

namespace widgets {

// A data-aware combo box listing the names of a list dataset; the chosen entry's code (an
// integer or a text), or in list mode the name itself, goes into the bound field. With
// IsWithAddNew the first two entries offer adding a new entry and finding one.
class TTSDBNewLookupCombox : public QComboBox
{
    Q_OBJECT
public:
    explicit TTSDBNewLookupCombox(QWidget *parent = nullptr);
    ~TTSDBNewLookupCombox() override;

    static constexpr int NoIntCode = 2147483647;
    static const QString MessageCaption;

    bool IsReadOnly = false;
    bool IsWithAddNew = true;
    bool IsBottomLine = false;
    bool IsSaveList = false;
    QString AddNewName;
    QString FindName;
    platform::DataSet *ListDataSet = nullptr;
    QString ListNameField;
    QString ListDataField;
    // Codes are 64-bit: a list keyed by a bigint column loads and selects like any other.
    std::function<void(QObject *sender, qint64 &intVal, QString &strVal, bool &success)> OnAddNew;
    std::function<void(QObject *sender)> OnFindItem;
    std::function<void(QObject *sender)> OnChange;

    platform::DataSource *GetDataSource() const;
    void SetDataSource(platform::DataSource *source);
    QString GetDataField() const;
    void SetDataField(const QString &name);
    platform::Field *GetField() const;

    // Loads the list from the list dataset; false (after a message) when it cannot.
    bool AddListsString();
    void DataChange();
    void UpdateData();
    qint64 GetIntItemData() const;
    QString GetStrItemData() const;
    void SetIntItemData(qint64 value);
    void SetStrItemData(const QString &value);
    void SetListStrData(const QString &value);
    // The selection changed (by the user or by the Delete key).
    void Change();

    bool integerCodes() const { return m_intCodes; }
    int leadingCount() const { return IsWithAddNew ? 2 : 0; }
    int lastIndex() const { return m_lastIndex; }
    int codeCount() const { return m_intCodes ? int(m_intData.size()) : int(m_strData.size()); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class ItemDelegate;
    void SetData(platform::Field *field);
    void setIndexQuietly(int index);
    bool startEdit();

    std::unique_ptr<platform::FieldDataLink> m_dataLink;
    bool m_intCodes = false;
    QVector<qint64> m_intData;
    QVector<QString> m_strData;
    int m_lastIndex = -1;
    bool m_quiet = false;
    bool m_startingEdit = false;
};

} // namespace widgets
