#pragma once
// The "Önceki Siparişler" tab: the account's previous orders loaded in the background each time
// the tab is shown, with the popup menu "Siparişi İncele" (also a double-click), "Sipariş
// Bakiyeleriniz" and "Tüm Siparişler".

#include "gecmisbaglam.h"

#include "platform/dataset/clientdataset.h"

#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class TSekmeYukleyici;

namespace grid {
class DataGrid;
}
namespace widgets {
class BusyIndicator;
}

class TOncekiSiparislerSayfasi : public QWidget {
    Q_OBJECT
public:
    TOncekiSiparislerSayfasi(const TGecmisBaglam &baglam, widgets::BusyIndicator *gifoncekiler,
                             QWidget *parent = nullptr);
    ~TOncekiSiparislerSayfasi() override;

    // The show handler: loads the orders in the background (a show during a load runs after it).
    void Yukle();
    // "Siparişi İncele": the focused order's detail window.
    void S1Click();
    // "Tekrar Sipariş Ver": the focused order's lines to the cart again, with their review.
    void TekrarSiparisVerClick();
    bool yukleniyor() const;

    // Runs on a worker with the load's own clone: fills `onceki`; true when it failed.
    static bool OncekiSiparisleriYukle(TSQLConnection &klon, int carino, data::ClientDataSet &onceki);

    data::ClientDataSet &ONCEKILER() { return *m_onceki; }
    grid::DataGrid *cxGrid3 = nullptr;
    QMenu *poponceki = nullptr;
    QAction *S1 = nullptr;                   // "Siparişi İncele"
    QAction *SipariBakiyeleriniz1 = nullptr; // "Sipariş Bakiyeleriniz"
    QAction *T1 = nullptr;                   // "Tüm Siparişler"
    QAction *TekrarSiparisVer1 = nullptr;    // "Tekrar Sipariş Ver"

Q_SIGNALS:
    void yuklendi(bool hata);

protected:
    void showEvent(QShowEvent *e) override;

private:
    TGecmisBaglam m_baglam;
    std::shared_ptr<data::ClientDataSet> m_onceki = std::make_shared<data::ClientDataSet>();
    TSekmeYukleyici *m_yukleyici = nullptr;
};
