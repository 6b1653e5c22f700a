#pragma once
// "Sipariş Ayrıntısı": one order's lines, their totals over every line and the order's footer
// (state, delivery, cargo, the notes of both sides and the seller's note).

#include "platform/dataset/clientdataset.h"
#include "remote/records/baglantiu.h"

#include <QDialog>

#include <functional>

class QPushButton;
class TSQLConnection;
class TSiparisDipPaneli;

namespace grid {
class DataGrid;
}

class Tayrinti_siparis : public QDialog {
    Q_OBJECT
public:
    explicit Tayrinti_siparis(QWidget *owner = nullptr);
    ~Tayrinti_siparis() override;

    // The order's lines (SiparisAyrintisi2 for the account) and its footer (SiparisAytintisiDip,
    // always with account 0) over `bagc`, each opened with the connection message. False when a
    // load could not connect: the message has been shown once and the window is not to be shown.
    bool Yukle(TSQLConnection &bagc, int carino, int idno);
    // Totals over every line ("Genel Toplam:" with at least two integer digits), then the footer
    // and the window's place.
    void SepetHesapla();
    // "Yazdır" (Ctrl+P): the lines as shown, the order's information and totals, through the
    // print dialog.
    void Yazdir();

    QString cariKodu; // the account in the printout's header
    QString cariAdi;

    data::ClientDataSet sepet;
    TSiparisDipAyrinti asagi;
    grid::DataGrid *cxGrid2 = nullptr;
    TSiparisDipPaneli *Panel1 = nullptr;
    // "Tekrar Sipariş Ver": shown when tekrarSiparisVer is set (the order's lines to the cart).
    QPushButton *TekrarSiparisVer = nullptr;
    std::function<void()> tekrarSiparisVer{};

    QPushButton *ButtonYazdir = nullptr; // "Yazdır", under "Excel Kaydet"

protected:
    void showEvent(QShowEvent *e) override;

private:
    void DipBilgileriYaz();
    void KolonlariAyarla();
};
