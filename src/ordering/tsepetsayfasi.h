#pragma once
// The cart tab: the server's cart in a grid with marks, line changes and deletions (its popup
// menu `PopupMenu1`), the totals of the marked lines, the overdue-balance warning, and below it
// the order panel (TSiparisPaneli), after whose order the cart is loaded again.

#include "catalogue/katalogbaglam.h"
#include "platform/dataset/clientdataset.h"
#include "remote/records/baglantiu.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TSiparisPaneli;
class TSQLConnection;
struct TSiparisOzeti;

namespace grid {
class DataGrid;
struct PrintDocument;
}

// What the cart tab needs of the main window.
struct TSepetBaglami {
    TSQLConnection &bagc;   // the main connection; background work clones it
    TSonucBilgisi &sbilgi;  // the session record; calls send copies of it
    QLineEdit *araedit = nullptr; // the search box gets the focus after "Hepsini Seç"
    // Writes the tab caption: the count, then "=Sepet".
    std::function<void(int)> basligiYaz{};
};

// Also the cart the catalogue pages use (loading, the dataset, change mode).
class TSepetSayfasi : public QWidget, public ISepetIslemleri {
    Q_OBJECT
public:
    explicit TSepetSayfasi(const TSepetBaglami &baglam, QWidget *parent = nullptr);
    ~TSepetSayfasi() override;

    // The tab was shown: warning cleared and fetched in the background, cart, delivery and cargo
    // types loaded.
    void ssepetShow();
    // Loads the cart from the server, writes the caption and the totals. Errors of the call are
    // shown by the error display.
    void SepetiYukle() override;
    // The change dialog for the cart line with this SIRANO (nothing when there is none).
    void SepetSatiriDegistir(int sirano) override;
    data::ClientDataSet &sepetVerisi() override { return sepet; }
    // "Yazdır" (Ctrl+P): the cart's grid as shown, with the totals of the marked lines, through
    // the print dialog. The confirmation's "Yazdır" prints its summary and the marked lines.
    void Yazdir();
    void OnayiYazdir(QWidget *onay, const TSiparisOzeti &ozet, const QString &uyari);
    // MusteriTipi 3 hides "Durum"; 1 and 2 show "Kalan" and offer it in the column menu.
    void RolDuzeniUygula(int musteriTipi);

    // "Hepsini Seç" / "Seçimleri Kaldır" are storing the marks (in the background).
    bool isaretleniyor() const { return m_isaretleniyor; }

    // The screen width the column sizing looks at (0: the real screen); for tests.
    void setEkranGenisligi(int piksel) { m_ekranGenisligi = piksel; }
    int ekranGenisligi() const;

    data::ClientDataSet sepet;

    grid::DataGrid *cxGrid2 = nullptr;
    QMenu *PopupMenu1 = nullptr; // the grid's menu
    QAction *Deitir1 = nullptr;  // "Satır Değiştir"
    QAction *SatrSil1 = nullptr; // "Satır Sil"
    QAction *HepsiniSil1 = nullptr; // "Hepsini Sil"
    QWidget *panelsec = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *HizliSiparisBtn = nullptr; // "Hızlı Sipariş"
    QLabel *lbluyarbakiye = nullptr;
    TSiparisPaneli *Panel4 = nullptr;

private:
    void buildGrid();
    void buildMenu();
    void buildSelectionPanel();

    void CariBakiyeUyariBak();
    void sepetiYukle();
    void SepetToplamHesapla();
    // Stores one line's mark on the server; false (the failure shown) when it was not stored.
    bool SepetSecimKaydet(int sirano, int secim);
    // Stores the current line's mark, then sets it in the grid; false leaves the line as it was.
    bool isaretle(int v);
    void SepetSatiriGuncelle(int sirano, double miktar, double fiyat);
    void sepetSatiriDegistir(int sirano);
    // Every line's mark stored on a worker (one call per line, stopping at the first the server
    // did not take), then set in the grid; the lines, the buttons and the order panel wait.
    void hepsiniIsaretle(int v);
    void isaretlerSaklandi(int v, const QList<int> &saklanan);
    void isaretlemeKilidi(bool kilitli);
    void Deitir1Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button2Click();
    grid::PrintDocument yazdirmaBelgesi(const QString &baslik) const;
    void SepetKolonlariniAyarla();
    void HizliSiparisClick();

    // Runs a handler; an edit it left open is cancelled and its error shown.
    void calistir(const std::function<void()> &isi);

    TSQLConnection &bagc;
    TSonucBilgisi &sbilgi;
    QLineEdit *m_araedit;
    std::function<void(int)> m_basligiYaz;
    int m_ekranGenisligi = 0;
    // Which showing the overdue warning belongs to; an older answer is dropped.
    int m_uyariNesli = 0;
    bool m_isaretleniyor = false;
};
