#pragma once
// What the account-history screens get from the main window, and the ways into their windows
// that other screens use (the stock list, the previous orders, the customer selection).

#include <QString>

#include <functional>

class QWidget;
class TSonucBilgisi;
class TSQLConnection;

struct TGecmisBaglam {
    // The main window's connection: used on the main thread, cloned for background work.
    TSQLConnection &bagc;
    // The session record: read on the main thread; calls send copies.
    TSonucBilgisi &sbilgi;
    // Owner of the windows.
    QWidget *anaPencere = nullptr;
    // A reorder changed the cart (main thread): the cart is to be loaded again.
    std::function<void()> sepetDegisti{};
};

namespace gecmis {

// "Siparişi İncele": the order's detail window, loaded before it is shown. When a load cannot
// connect, the connection message is shown once and the window is not opened.
void SiparisAyrintisiGoster(const TGecmisBaglam &b, int idno);
// "Tüm Siparişler" (stokno 0) and "Siparişleri Göster" (one stock): the order lines.
void SiparisHareketleriGoster(const TGecmisBaglam &b, int stokno);
// "Sipariş Bakiyeleriniz": the open balances of the session's account as a modal window.
void BakiyeSiparisleriGoster(const TGecmisBaglam &b);

// A statement movement's document window, by the movement's type text.
enum class HareketTuru { Yok = 0, Tahsilat = 1, Fatura = 2 };
// Exactly "Tediye" or "Tahsilat": a payment or collection; any other text containing "Fatura":
// an invoice; anything else: none.
HareketTuru HareketTuruBul(const QString &turadi);
// "Hareket İncele": the invoice or collection window of the movement; nothing for other types.
void HareketiGoster(const TGecmisBaglam &b, const QString &turadi, int idno);

} // namespace gecmis
