#pragma once
// A stock tab that loads its whole list each time it is shown (new stock, campaign stock): the
// load in the background through the tab-load helper, the caption with the count, the column
// layout by the screen's width and the double-click into the add-to-cart dialog.

#include "katalogbaglam.h"
#include "sepeteekle.h"

#include "platform/dataset/clientdataset.h"

#include <QWidget>

#include <memory>

namespace grid {
class DataGrid;
}
class TSekmeYukleyici;

class TStokSekmesi : public QWidget {
    Q_OBJECT
public:
    ~TStokSekmesi() override;

    // The show handler: starts a fresh load (a show during a load is started after it).
    void Yukle();
    // Weights on a screen wider than 1152 pixels, otherwise every column fitted to its contents.
    void KolonlariAyarla();
    // Role layout applied once after login.
    virtual void RolDuzeniUygula(int musteriTipi);
    // Double-click on the focused row.
    void SatirCiftTiklandi();

    data::ClientDataSet &veri() { return *m_veri; }
    grid::DataGrid *izgara() const { return m_grid; }
    bool yukleniyor() const;

Q_SIGNALS:
    void yuklendi(bool hata);

protected:
    // Runs on a worker with the load's own clone of the connection: fills the dataset from
    // the server; true when the connection failed; kayitSayisi is the count of the rows put in
    // (-1 until then).
    using YuklemeIsi = bool (*)(TSQLConnection &klon, const TSonucBilgisi &sbilgi, data::ClientDataSet &veri,
                                int &kayitSayisi);

    TStokSekmesi(const TStokSekmesiBaglam &baglam, katalog::StokKaynagi kaynak, YuklemeIsi is,
                 const QString &baslik, QWidget *parent);
    void showEvent(QShowEvent *e) override;

    TStokSekmesiBaglam m_baglam;
    grid::DataGrid *m_grid = nullptr;

private:
    int ekranGenisligi() const;

    katalog::StokKaynagi m_kaynak;
    YuklemeIsi m_is;
    QString m_baslik;
    // Shared with a running load, which may outlive the page.
    std::shared_ptr<data::ClientDataSet> m_veri = std::make_shared<data::ClientDataSet>();
    TSekmeYukleyici *m_yukleyici = nullptr;
};
