/*
 * Shows a dataset's rows through Qt's model interface by looking up each chosen column's field by
 * name when a cell is asked for. Cell values are not copied into the model, so views learn of a
 * changed dataset, column list or row set through the model resets.
 */
#include "pos/data/datasetmodel.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace posdata {

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DataSetModel::setDataSet(platform::DataSet *dataSet)
{
    beginResetModel();
    // Only the pointer is kept and the model never deletes it, so the dataset must stay alive
    // while it is set here.
    m_dataSet = dataSet;
    endResetModel();
}

void DataSetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void DataSetModel::reset()
{
    beginResetModel();
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->Active())
        return 0;
    return m_dataSet->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int DataSetModel::fieldIndex(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_columns.size())
        return -1;
    // The grid's column order is independent of the dataset's field order; an unknown name gives
    // -1 and an empty cell.
    const platform::Field *field = m_dataSet->FindField(m_columns.at(column).fieldName);
    return field ? field->Index() : -1;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int field = fieldIndex(index.column());
    if (field < 0)
        return QVariant();
    const QVector<QVariant> &values = m_dataSet->rowValues(index.row());
    // Values go out as text, so views sort or align them as strings.
    return field < values.size() ? QVariant(values.at(field).toString()) : QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).title;
}

} // namespace posdata
