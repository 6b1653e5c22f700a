/*
 * Adapts a ClientDataSet to a Qt table model: the model registers as the dataset's observer and
 * turns its reset, insert, remove and change notifications into Qt model signals. Row and column
 * counts are cached in m_rows and m_columns and refreshed only inside reset or insert/remove
 * brackets, so views see counts that match the signals. Cells are read by row and column without
 * moving the dataset cursor.
 */
#include "datasetmodel.h"

namespace data {

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel()
{
    // Unregisters so the dataset never calls into a destroyed model.
    if (m_ds)
        m_ds->removeObserver(this);
}

void DataSetModel::setDataSet(ClientDataSet *ds)
{
    if (ds == m_ds)
        return;
    // The observer swap and count refresh sit inside one reset bracket, so views never pair old
    // counts with the new dataset.
    beginResetModel();
    if (m_ds)
        m_ds->removeObserver(this);
    m_ds = ds;
    if (m_ds)
        m_ds->addObserver(this);
    refreshCounts();
    endResetModel();
    Q_EMIT dataSetRefreshed();
}

int DataSetModel::fieldColumn(const QString &fieldName) const
{
    if (!m_ds || !m_ds->Active())
        return -1;
    const int col = m_ds->FieldIndex(fieldName);
    // A field added since the last reset lies past the cached column count and gives -1 until the
    // next reset.
    return col < m_columns ? col : -1;
}

void DataSetModel::refreshCounts()
{
    if (m_ds && m_ds->Active()) {
        m_rows = m_ds->RecordCount();
        m_columns = m_ds->FieldCount();
    } else {
        m_rows = 0;
        m_columns = 0;
    }
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Checked against the cached counts, not the dataset's, so rows not yet announced to views
    // read as empty.
    if (!m_ds || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_ds->displayText(index.row(), index.column());
    case Qt::EditRole:
    case RawValueRole:
        return m_ds->value(index.row(), index.column());
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!m_ds || section < 0 || section >= m_columns)
        return {};
    const Field &f = m_ds->Fields(section);
    switch (role) {
    case Qt::DisplayRole:
        return f.DisplayLabel();
    case FieldNameRole:
        return f.FieldName();
    case FieldTypeRole:
        return static_cast<int>(f.DataType());
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void DataSetModel::dataSetReset()
{
    beginResetModel();
    refreshCounts();
    endResetModel();
    Q_EMIT dataSetRefreshed();
}

void DataSetModel::rowInserted(int row)
{
    // A changed field count means fields changed too, which a single row insert cannot express, so
    // the model resets instead.
    if (!m_ds || m_ds->FieldCount() != m_columns) {
        dataSetReset();
        return;
    }
    beginInsertRows({}, row, row);
    m_rows = m_ds->RecordCount();
    endInsertRows();
}

void DataSetModel::rowRemoved(int row)
{
    beginRemoveRows({}, row, row);
    m_rows = m_ds ? m_ds->RecordCount() : 0;
    endRemoveRows();
}

void DataSetModel::rowChanged(int row)
{
    // With no columns, index(row, -1) would be invalid.
    if (row < 0 || row >= m_rows || m_columns == 0)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
}

void DataSetModel::dataSetDestroyed()
{
    beginResetModel();
    m_ds = nullptr;
    refreshCounts();
    endResetModel();
    Q_EMIT dataSetRefreshed();
}

} // namespace data
