#pragma once
// "Raporlar": the orders received in a date range, grouped by representative with a footer per
// group, and the stock sold. "Göster" fetches the report of the visible tab only.

#include "platform/dataset/clientdataset.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QPushButton;
class QTabWidget;
class TSonucBilgisi;
class TSQLConnection;

namespace grid {
class DataGrid;
}

class Traporform : public QDialog {
    Q_OBJECT
public:
    explicit Traporform(QWidget *owner = nullptr);
    ~Traporform() override;

    // "Göster": the report of the active tab.
    void Button1Click();
    // RaporAlinanSiparisler for the two days; the groups open collapsed.
    void AlinanSiparisleriGetir();
    // RaporEnCokSatilanStoklar for the two days.
    void SatilanStoklariGetir();

    std::unique_ptr<TSQLConnection> bag;   // the window's own clone of the main connection
    const TSonucBilgisi *sbilgi = nullptr; // the main window's session record; calls send copies

    data::ClientDataSet siparis;
    data::ClientDataSet stok;
    QDateEdit *tarih1 = nullptr;
    QDateEdit *tarih2 = nullptr;
    QPushButton *Button1 = nullptr; // "Göster"
    QTabWidget *PageControl1 = nullptr;
    QWidget *tabsiparis = nullptr;
    QWidget *tabstok = nullptr;
    grid::DataGrid *cxGrid1 = nullptr; // orders
    grid::DataGrid *cxGrid2 = nullptr; // stock
};
