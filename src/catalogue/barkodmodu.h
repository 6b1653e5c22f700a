#pragma once
// The barcode counter: while the mode is on, Enter in the search box takes the box's text as a
// scanned barcode. The one part with exactly that barcode goes into the cart with quantity 1; a
// part the cart already holds gets its line raised by 1. Scans wait in a queue and are sent one
// after another on a clone in the background, so fast scans are neither lost nor reordered; the
// panel lists every scan, newest first, and failures never open a message box.

#include "katalogbaglam.h"

#include "remote/records/baglantiu.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QTime>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TSQLConnection;

namespace katalog {

enum class OkumaSonucu {
    Eklendi,     // a new cart line with quantity 1
    Artirildi,   // the part's cart line raised by 1
    Bulunamadi,  // no part has that barcode
    BirdenCok,   // more than one part has it
    Reddedildi,  // the server did not take the line
    BaglantiYok, // the connection could not be opened
    Hata         // an error of a call
};

struct BarkodOkumasi {
    QTime saat;
    QString barkod;
    OkumaSonucu sonuc = OkumaSonucu::Hata;
    QString adi;       // the part's name, once one part matched
    double miktar = 0; // the part's quantity in the cart after the scan
    int adaySayisi = 0; // parts with that barcode
    QString hata;      // the error's text (Hata)

    bool basarili() const { return sonuc == OkumaSonucu::Eklendi || sonuc == OkumaSonucu::Artirildi; }
    // The panel's one-line text and the message of the outcome.
    QString satirMetni() const;
    QString mesaj() const;
};

// One scan on the given connection (worker thread; `sbilgi` is the caller's copy): the search,
// the exact barcode match, the cart as the server holds it, then the add or the change call.
// Never throws: an error becomes the outcome Hata.
BarkodOkumasi BarkoduIsle(TSQLConnection &klon, const TSonucBilgisi &sbilgi, const QString &barkod);

// The mode's panel (shown while the mode is on) and the toggle button beside the search box.
class TBarkodModu : public QWidget {
    Q_OBJECT
public:
    // `dugme` becomes the checkable "Barkod Modu" button (F9).
    TBarkodModu(const TKatalogBaglam &katalog, QLineEdit *araedit, QAbstractButton *dugme, QWidget *parent = nullptr);
    ~TBarkodModu() override;

    bool acik() const { return m_acik; }
    void setAcik(bool acik);

    // Enter in the search box while the mode is on: queues the box's text and empties the box.
    void KutudanOkut();
    // Queues one scan; blank text is ignored.
    void Okut(const QString &barkod);
    // A scan is being sent or waits in the queue.
    bool isliyor() const { return m_calisiyor || !m_kuyruk.isEmpty(); }
    // "Listeyi Temizle".
    void ListeyiTemizle();

    const QList<BarkodOkumasi> &okumalar() const { return m_okumalar; } // oldest first

    QLabel *barkodMesaji = nullptr;
    QListWidget *barkodListesi = nullptr;
    QPushButton *barkodListeyiTemizle = nullptr;

Q_SIGNALS:
    void acikDegisti(bool acik);
    // One scan has its outcome (listed, sound given).
    void okundu(const katalog::BarkodOkumasi &okuma);
    // The queue has run dry; the cart has been reloaded when a scan changed it.
    void kuyrukBitti();

private:
    struct Bekleyen {
        QString barkod;
        QTime saat;
        TSonucBilgisi sbilgi; // the session as it was at the scan (the customer then chosen)
    };
    void siradakiniBaslat();
    void sonucuIsle(const BarkodOkumasi &okuma);
    void basligiYaz();

    TKatalogBaglam m_katalog;
    QLineEdit *m_araedit = nullptr;
    QAbstractButton *m_dugme = nullptr;
    QLabel *m_baslik = nullptr;
    QString m_eskiIpucu;
    bool m_acik = false;
    bool m_calisiyor = false;
    bool m_sepetDegisti = false;
    QQueue<Bekleyen> m_kuyruk;
    QList<BarkodOkumasi> m_okumalar;
};

} // namespace katalog
