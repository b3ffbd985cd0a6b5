#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace platform {
class DataSet;
}

namespace posdata {

// A read-only table model over an open dataset's rows, with chosen columns.
// The dialogs that show a dataset as a grid use it; reset() after the dataset
// was reopened.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString fieldName;
        QString title;
    };

    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSet(platform::DataSet *dataSet);
    platform::DataSet *dataSet() const { return m_dataSet; }
    void setColumns(const QList<Column> &columns);
    void reset();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int fieldIndex(int column) const;

    platform::DataSet *m_dataSet = nullptr;
    QList<Column> m_columns;
};

} // namespace posdata
