#pragma once
// The "Cari Ekstre" tab: the account's movements loaded in the background each time the tab is
// shown, with the running balance and its side computed here, and "Hareket İncele" (also a
// double-click) into the movement's invoice or collection window; "Cari Analiz" (a button under
// the grid and a popup item) opens the analysis window of the account.

#include "gecmisbaglam.h"

#include "platform/dataset/clientdataset.h"

#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class TSekmeYukleyici;

namespace grid {
class DataGrid;
}
namespace widgets {
class BusyIndicator;
}

// The running balance down the statement in its order: BAKIYE = the sum of BORC − ALACAK so
// far, D "B" for a debit balance, "A" for a credit balance, " " at exactly 0. Nothing is rounded.
void EkstreBakiyeHesapla(data::ClientDataSet &ekstre);

class TCariEkstreSayfasi : public QWidget {
    Q_OBJECT
public:
    TCariEkstreSayfasi(const TGecmisBaglam &baglam, widgets::BusyIndicator *gifekstre, QWidget *parent = nullptr);
    ~TCariEkstreSayfasi() override;

    // The show handler: loads the statement in the background (a show during a load runs after it).
    void Yukle();
    // "Hareket İncele" on the focused row.
    void H1Click();
    // "Cari Analiz": the analysis window of the account (non-modal, one at a time).
    void CariAnalizGoster();
    // "Yazdır" (Ctrl+P): the statement as shown, with the debit and credit totals and the
    // balance, through the print dialog.
    void Yazdir();
    bool yukleniyor() const;

    // Runs on a worker with the load's own clone: fills `ekstre`; true when it failed.
    static bool CariEkstreYukle(TSQLConnection &klon, int carino, data::ClientDataSet &ekstre);

    data::ClientDataSet &EKSTRE() { return *m_ekstre; }
    grid::DataGrid *cxGrid5 = nullptr;
    QMenu *popekstre = nullptr;
    QAction *H1 = nullptr; // "Hareket İncele"
    QAction *CariAnaliz1 = nullptr;     // "Cari Analiz"
    QPushButton *CariAnalizBtn = nullptr; // "Cari Analiz"
    QPushButton *EkstreYazdirBtn = nullptr; // "Yazdır", beside it
    QAction *Y1 = nullptr; // "Yazdır"

Q_SIGNALS:
    void yuklendi(bool hata);

protected:
    void showEvent(QShowEvent *e) override;

private:
    TGecmisBaglam m_baglam;
    // Shared with a running load, which may outlive the page.
    std::shared_ptr<data::ClientDataSet> m_ekstre = std::make_shared<data::ClientDataSet>();
    TSekmeYukleyici *m_yukleyici = nullptr;
};
