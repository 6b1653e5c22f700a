#pragma once
// A Qt table model over a client dataset: one column per field, one row per record.
// Qt::DisplayRole gives the display text, RawValueRole the value itself.

#include "clientdataset.h"

#include <QAbstractTableModel>

namespace data {

class DataSetModel : public QAbstractTableModel, private DataSetObserver {
    Q_OBJECT
public:
    enum Roles {
        RawValueRole = Qt::UserRole + 1, // the field's value (invalid QVariant for NULL)
        FieldNameRole,                   // header: the field name
        FieldTypeRole,                   // header: the data::FieldType as int
    };

    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    // Binds the model to a dataset (nullptr detaches). The dataset must then only be changed
    // on this model's thread until it is detached again.
    void setDataSet(ClientDataSet *ds);
    ClientDataSet *dataSet() const { return m_ds; }
    int fieldColumn(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // Emitted after every whole refresh (new content, fields changed, detached or attached).
    void dataSetRefreshed();

private:
    void dataSetReset() override;
    void rowInserted(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;
    void dataSetDestroyed() override;
    void refreshCounts();

    ClientDataSet *m_ds = nullptr;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace data
