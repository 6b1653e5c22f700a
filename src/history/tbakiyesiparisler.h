#pragma once
// "Bakiye Siparişler": the open order lines of one account with their totals, the footer of the
// focused line's order (it follows the focus), and deleting, changing or (for MusteriTipi 2)
// re-pricing a line's balance. Shown inside the "Bakiyeler" tab, as a modal window from
// "Sipariş Bakiyeleriniz", and from the customer selection for another account.

#include "platform/dataset/clientdataset.h"
#include "remote/records/baglantiu.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class TSiparisDipPaneli;
class TSQLConnection;

namespace grid {
class DataGrid;
}

class Tbakiyesiparisler : public QDialog {
    Q_OBJECT
public:
    explicit Tbakiyesiparisler(QWidget *owner = nullptr);
    ~Tbakiyesiparisler() override;

    // Where the form is shown decides what MusteriTipi unlocks (the tab also shows the order
    // counts of a representative); see RolDuzeniUygula.
    enum class Yer { Sekme, Pencere };
    // 2: "İlk Fiyat" and "Fiyat Değiştir"; 1 and 2: "Eldeki" (in the tab also "ALINANSIPARIS"
    // and "VERILENSIPARIS"); 3: no "Durum", not even in the column menu.
    void RolDuzeniUygula(int musteriTipi, Yer yer);

    // Loads the lines of bilgi's account over bagim (one attempt) and computes the totals. False
    // when it could not connect: the connection message has been shown, the list is as it was.
    bool BakiyeAlalim();
    // The modal window's place: left 50, the screen's size less 100 × 150.
    void Goster();

    void B1Click(); // "Bakiyeyi Sil"
    void B2Click(); // "Bakiye Değiştir"
    void F1Click(); // "Fiyat Değiştir"

    // The screen width the column sizing looks at (0: the real screen); for tests.
    void setEkranGenisligi(int piksel) { m_ekranGenisligi = piksel; }

    TSQLConnection *bagim = nullptr;
    TSonucBilgisi bilgi;

    data::ClientDataSet bakiyesepet;
    grid::DataGrid *cxGrid2 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *B1 = nullptr;
    QAction *B2 = nullptr;
    QAction *F1 = nullptr;
    QWidget *Panel3 = nullptr; // the state legend
    TSiparisDipPaneli *Panel1 = nullptr;

Q_SIGNALS:
    // The footer of the focused line's order has been written.
    void dipYazildi();

private:
    struct Satir;
    bool odaktakiSatir(Satir &s) const;
    void BakiyeToplamHesapla();
    void DipBilgileriYaz();
    void SiparisDipYukle(int idno);
    void KolonlariAyarla();
    // Sends one change with a fresh copy of bilgi and loads the list again: true when the
    // server applied it, false when it refused, nothing when it could not connect (the
    // connection message has been shown).
    template <class Cagri>
    std::optional<bool> degisiklikGonder(const Satir &s, Cagri cagri);
    void calistir(const std::function<void()> &isi);

    TSiparisDipAyrinti asagi;
    int m_ekranGenisligi = 0;
    // Which focus the footer being loaded belongs to; an older answer is dropped.
    int m_dipNesli = 0;
};
