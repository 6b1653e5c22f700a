#pragma once
// "Sipariş Hareketleri": order lines across every order of the account, all of them or those of
// one stock, over the window's own clone of the connection opened with one attempt.

#include "platform/dataset/clientdataset.h"

#include <QDialog>

#include <memory>

class QPushButton;
class TSonucBilgisi;
class TSQLConnection;

namespace grid {
class DataGrid;
}

class Ttumsiparisler : public QDialog {
    Q_OBJECT
public:
    explicit Ttumsiparisler(QWidget *owner = nullptr);
    ~Ttumsiparisler() override;

    // MusteriTipi 1 and 2 see "Eldeki"; 3 neither sees nor may show "Durum".
    void RolDuzeniUygula(int musteriTipi);
    // TumSiparislerVer for bilgi's account and stokno; false when the connection could not be
    // opened (the connection message has been shown).
    bool Getir();
    // Left and top 50, the screen's size less 100 × 150.
    void Goster();

    const TSonucBilgisi *bilgi = nullptr;
    int stokno = 0; // 0: every stock
    std::unique_ptr<TSQLConnection> bagim;

    data::ClientDataSet bakiyesepet;
    grid::DataGrid *cxGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "Kapat"
    QPushButton *Button2 = nullptr; // "Excel Kaydet"
};
