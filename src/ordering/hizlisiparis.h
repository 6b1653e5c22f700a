#pragma once
// Sending a list of parts to the cart: each distinct code is looked up with the stock search on
// a clone of the connection in the background; an exact code, OEM or barcode match is added at
// the customer's price from the search row, a part already in the cart gets its line's quantity
// raised. Every line of the list ends with exactly one outcome. Also the reorder of a past order
// (the part is taken by its stock number, at today's prices). No widgets.

#include "siparislistesi.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class TSonucBilgisi;
class TSQLConnection;

namespace siparis {

enum class Sonuc {
    Bekliyor,        // not sent yet
    Eklendi,         // in the cart
    Bulunamadi,      // the search found nothing
    Belirsiz,        // rows, but not exactly one exact match: the user chooses a candidate
    MiktarGecersiz,  // no call made
    Reddedildi,      // the add or change call answered other than 1, or raised
    ArtikSatilmiyor, // reorder: the search has no row with the old line's stock number
    Hata,            // the search itself raised
    Baglanti,        // not connected, or the connection broke during the line
    IptalEdildi,     // cancelled before it was sent
};

// The outcome's short name ("Eklendi", "Bulunamadı" ...), for filters and summaries.
QString SonucAdi(Sonuc s);

// One row of the search to choose from.
struct Aday {
    int stokno = 0;
    QString kod;    // BARKOD
    QString barkod; // BARKOD_BARKODNO
    QString oem;    // OEMNO
    QString adi;
    QString marka;
    double fiyat = 0;    // FIYAT
    double netFiyat = 0; // NETFIYAT
    int durum = 0;
};

// A line to send.
struct Girdi {
    int satirNo = 0;
    QString kod;
    QString miktarYazisi;
    double miktar = 0;
    bool miktarGecerli = false;
    // Reorder: the old line's part; the row with this stock number is taken (0: exact match).
    int stokno = 0;
    QString yedekKod; // searched when `kod` does not find the part (the OEM number)
    QString adi;      // the old line's description
};

Girdi GirdiYap(const ListeSatiri &s);

// A line of the review.
struct Satir {
    Girdi girdi;
    Sonuc sonuc = Sonuc::Bekliyor;
    QString aciklama; // the outcome as shown
    int stokno = 0;
    QString stokAdi;
    QString bulunanKod;
    double fiyat = 0;
    double netFiyat = 0;
    QList<Aday> adaylar; // Belirsiz only
    int grup = -1;       // lines with the same code share one send
    // Not in the cart (the lines a failed-lines export writes).
    bool hatali() const { return sonuc != Sonuc::Eklendi; }
};

class HizliSiparis : public QObject {
    Q_OBJECT
public:
    // The most candidates kept for an ambiguous line.
    static constexpr int kAdaySiniri = 20;

    // `bagc` and `sbilgi` are read on the main thread only and must outlive this object.
    HizliSiparis(TSQLConnection &bagc, const TSonucBilgisi &sbilgi, QObject *parent = nullptr);
    ~HizliSiparis() override;

    // Replaces the lines (all pending); a line with an invalid quantity is decided at once.
    void setGirdiler(const QList<Girdi> &girdiler);
    void setListe(const QList<ListeSatiri> &liste);

    // Sends the pending and cancelled lines in the background; false when running or nothing
    // is pending. Lines with the same folded code (reorder: the same stock number) are merged
    // into one send with the summed quantity.
    bool baslat();
    // Stops between lines: what was not sent yet becomes "İptal edildi".
    void iptal();
    // The user's choice for an ambiguous line: the part is searched again by the line's code,
    // the row with this stock number is added (every line of its group). False when busy or
    // the line is not ambiguous.
    bool adayiSec(int satir, int stokno);

    bool calisiyor() const { return m_is != nullptr; }
    bool bekleyenVar() const;
    const QList<Satir> &satirlar() const { return m_satirlar; }
    int sayi(Sonuc s) const;
    // The lines not in the cart, for the export.
    QList<HataliSatir> hatalilar() const;

Q_SIGNALS:
    void ilerledi(int islenen, int toplam);
    void satirDegisti(int satir);
    // A run ended (finished or cancelled); the cart has changed when eklenen > 0.
    void bitti(int eklenen);

public:
    // One send: the merged lines of one code.
    struct Grup {
        QString kod;
        QString yedekKod;
        int stokno = 0; // reorder: the part wanted
        double miktar = 0;
        QList<int> satirlar;
    };
    // What the worker decided for a group.
    struct GrupSonucu {
        Sonuc sonuc = Sonuc::Bekliyor;
        QString aciklama;
        int stokno = 0;
        QString stokAdi;
        QString kod;
        double fiyat = 0;
        double netFiyat = 0;
        QList<Aday> adaylar;
    };
    struct Is;

private:
    void calistir(const QList<int> &grupSirasi, int istenenStokno);
    void grupBitti(int grup, const GrupSonucu &r);
    void isBitti();

    TSQLConnection &bagc;
    const TSonucBilgisi &sbilgi;
    QList<Satir> m_satirlar;
    QList<Grup> m_gruplar;
    std::shared_ptr<Is> m_is;
    int m_islenen = 0;
    int m_toplam = 0;
    int m_eklenen = 0;
};

} // namespace siparis
