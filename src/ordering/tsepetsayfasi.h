#pragma once
// The cart tab: the server's cart in a grid with marks, line changes and deletions, the totals of
// the marked lines, the overdue-balance warning, and below it the order-sending controls
// (delivery type, cargo type and firm, note, "Gönder").

#include "catalogue/katalogbaglam.h"
#include "platform/dataset/clientdataset.h"
#include "remote/records/baglantiu.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TRadioGrubu;
class TSQLConnection;

namespace grid {
class DataGrid;
}

// What the cart tab needs of the main window.
struct TSepetBaglami {
    TSQLConnection &bagc;   // the main connection; background work clones it
    TSonucBilgisi &sbilgi;  // the session record; calls send copies of it
    QMenu *PopupMenu1 = nullptr;  // the grid's menu with Deitir1, SatrSil1, HepsiniSil1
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
    // MusteriTipi 3 hides "Durum"; 1 and 2 show "Kalan" and offer it in the column menu.
    void RolDuzeniUygula(int musteriTipi);

    // The screen width the column sizing looks at (0: the real screen); for tests.
    void setEkranGenisligi(int piksel) { m_ekranGenisligi = piksel; }
    int ekranGenisligi() const;

    data::ClientDataSet sepet;
    data::ClientDataSet kargo;

    grid::DataGrid *cxGrid2 = nullptr;
    QWidget *panelsec = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QLabel *lbluyarbakiye = nullptr;
    QWidget *Panel4 = nullptr;
    TRadioGrubu *teslimbox = nullptr;
    TRadioGrubu *boxkargo = nullptr;
    QGroupBox *kargoGrubu = nullptr;
    QComboBox *kargocombo = nullptr;
    QLabel *uyarikargo = nullptr;
    QGroupBox *mesajGrubu = nullptr;
    QPlainTextEdit *aciklamagir = nullptr;
    QWidget *Panel6 = nullptr;
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    void buildGrid();
    void buildSelectionPanel();
    void buildOrderPanel();
    void baglaMenu();

    // Cart (tsepetsayfasi.cpp).
    void CariBakiyeUyariBak();
    void sepetiYukle();
    void SepetToplamHesapla();
    bool SepetSecimKaydet(int sirano, int secim);
    void SepetSatiriGuncelle(int sirano, double miktar, double fiyat);
    void sepetSatiriDegistir(int sirano);
    void hepsiniIsaretle(int v);
    void Deitir1Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button2Click();
    void SepetKolonlariniAyarla();

    // Order (tsepetsiparis.cpp).
    void TeslimKargoTurleriYukle();
    void boxkargoClick();
    void KargoFirmalariYukle(int kargoTuru);
    void kargocomboChange();
    void Button1Click();
    bool SiparisGonder(int firma, int kargoTuru, int teslim);
    QString aciklama() const;

    // Runs a handler; an error it raises goes to the error display.
    void calistir(const std::function<void()> &isi);

    TSQLConnection &bagc;
    TSonucBilgisi &sbilgi;
    QMenu *m_menu;
    QLineEdit *m_araedit;
    std::function<void(int)> m_basligiYaz;
    int m_ekranGenisligi = 0;
    // Which showing the overdue warning belongs to; an older answer is dropped.
    int m_uyariNesli = 0;
};
