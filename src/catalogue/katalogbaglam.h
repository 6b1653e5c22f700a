#pragma once
// What the catalogue pages get from the main window: the connection, the session record, the
// cart (through a small interface), and the main window's controls each page uses.

#include <QString>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;
class TSonucBilgisi;
class TSQLConnection;

namespace data {
class ClientDataSet;
}
namespace widgets {
class BusyIndicator;
}

// The cart as the catalogue needs it; the main window implements it with the cart page.
class ISepetIslemleri {
public:
    virtual ~ISepetIslemleri() = default;
    // The cart dataset `sepet`; closed while the cart was never loaded.
    virtual data::ClientDataSet &sepetVerisi() = 0;
    // Loads the cart from the server on the main thread (caption and totals included).
    virtual void SepetiYukle() = 0;
    // The change dialog for a cart line; `sepet` is already positioned on that line.
    virtual void SepetSatiriDegistir(int sirano) = 0;
};

struct TKatalogBaglam {
    // The main window's connection: used as it is on the main thread, cloned for background work.
    TSQLConnection &bagc;
    // The session record: read on the main thread only; background work gets a copy.
    TSonucBilgisi &sbilgi;
    // The cart; without it a line is still sent but nothing is reloaded.
    ISepetIslemleri *sepet = nullptr;
    // Owner of the add-to-cart dialog (the main window).
    QWidget *anaPencere = nullptr;
};

struct TStokListesiBaglam {
    TKatalogBaglam katalog;
    QLineEdit *araedit = nullptr;
    QAbstractButton *SpeedButton2 = nullptr; // "Ara"
    QAbstractButton *SpeedButton1 = nullptr; // "Temizle"
    QAbstractButton *barkodModu = nullptr;   // becomes the checkable "Barkod Modu" toggle
    widgets::BusyIndicator *gifstokara = nullptr;
    // Writes the stock-list tab's caption.
    std::function<void(const QString &)> sekmeBasligi{};
    // Makes the stock-list tab the active one.
    std::function<void()> sekmeyiAc{};
    // Width of the main window for the price-column layout; default: the page's window.
    std::function<int()> pencereGenisligi{};
};

struct TStokSekmesiBaglam {
    TKatalogBaglam katalog;
    widgets::BusyIndicator *gosterge = nullptr; // gifyeniler / gifkampanyali
    std::function<void(const QString &)> sekmeBasligi{};
    // Width of the screen for the column layout; default: the screen the page is on.
    std::function<int()> ekranGenisligi{};
};
