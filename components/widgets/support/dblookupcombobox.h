#pragma once

#include <QComboBox>
#include <QStringList>
#include <QVariant>
#include <memory>

class QStandardItemModel;

namespace platform {
class DataSource;
class Field;
class FieldDataLink;
} // namespace platform

namespace widgets {

// The old data-aware lookup combo: its list comes from the rows of ListSource's dataset
// (KeyField identifies a row, ListField names the shown fields, "A;B"); its value is the key,
// held in the field DataField of DataSource when bound. Choosing a row writes the key into
// that field; the list dataset's cursor follows the chosen key.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    ~DBLookupComboBox() override;

    platform::DataSource *ListSource() const;
    void SetListSource(platform::DataSource *source);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString &name);
    QString ListField() const { return m_listField; }
    void SetListField(const QString &names);
    int ListFieldIndex() const { return m_listFieldIndex; }
    void SetListFieldIndex(int index);

    platform::DataSource *DataSource() const;
    void SetDataSource(platform::DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    platform::Field *Field() const;

    QVariant KeyValue() const { return m_keyValue; }
    void SetKeyValue(const QVariant &value);
    // The shown text: the chosen row's list field (ListFieldIndex), empty with no choice.
    QString Text() const;
    // What the user's choice does: writes the key into the bound field (when the dataset
    // can be edited), or keeps it when unbound.
    void SelectKeyValue(const QVariant &value);
    // Rows in the list.
    int listRowCount() const;
    QVariant listKey(int row) const;

    std::function<void(QObject *sender)> OnClick;

private:
    class ListLink;
    void loadList();
    void showKey();
    void fieldChanged();
    int rowOfKey(const QVariant &key) const;
    QStringList listFieldNames() const;

    std::unique_ptr<ListLink> m_listLink;
    std::unique_ptr<platform::FieldDataLink> m_dataLink;
    QStandardItemModel *m_model = nullptr;
    QString m_keyField;
    QString m_listField;
    int m_listFieldIndex = 0;
    QVariant m_keyValue;
    QVector<QVariant> m_keys;
    bool m_syncing = false;
};

} // namespace widgets
