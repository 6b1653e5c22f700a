#pragma once
// Delivery of the outbox (giden_kutusu) through an SMTP relay: the relay's settings, the mail
// an entry becomes, and the sender thread that delivers every entry once.
//
// An entry counts as sent only when the relay has accepted it; the same update that records
// this blanks a request's password. A failed attempt is recorded with its error and tried again
// after a wait that doubles up to a limit. Unsent entries wait in the database across restarts.

#include "store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace server::posta {

using Gunluk = std::function<void(const QString &)>;
using ms = std::chrono::milliseconds;

struct Ayarlar {
    QString url;       // smtp://host[:port] or smtps://host[:port]
    QString gonderen;  // the envelope sender and From
    QString alici;     // the distributor's mailbox: envelope recipient and To
    QString kullanici; // login at the relay; empty: none
    QString sifre;
    ms ilkBekleme{5000};       // wait after the first failure, doubling with each one
    ms enUzunBekleme{600000};  // ... up to this
    ms yoklama{5000};          // how often the outbox is read
    ms durmaPayi{10000};       // how long a delivery under way may go on after a stop
    long zamanAsimiSn = 120;   // a whole delivery, in seconds
};

// Why the settings cannot work (address, sender, recipient), empty when they can.
QString ayarHatasi(const Ayarlar &a);

struct Kimlik {
    QString kullanici;
    QString sifre;
};
// The relay login from a file: "user:password" on one line, or the user and the password on two.
// Throws std::runtime_error when the file is missing, open to group or others, or incomplete;
// the message never quotes the file's content.
Kimlik kimlikDosyasi(const QString &yol);

// The wait before the next attempt after `deneme` failed ones (1: the first failure).
ms bekleme(int deneme, ms ilk, ms enUzun);

// A TStringList comma text (lines joined by ",", a line with a blank, control character, comma
// or double quote in double quotes with inner quotes doubled) back into its lines.
QStringList virgulluMetin(const QString &s);

// A header value as RFC 2047 encoded words (UTF-8, B), folded between the words. Control
// characters of the text become blanks; the result holds no raw line break.
QByteArray kodluBaslik(const QString &s);

// A single plain address ("local@domain.tld"), nothing around it.
bool tekAdres(const QString &s);

// An outbox entry as it goes out.
struct GidenPosta {
    int sirano = 0;
    QString tarih, tur, idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili,
        kullaniciadi, sifre, mail, kargoambar, konu, kaynak;
    int carino = 0;
};

// The RFC 5322 message of an entry, lines ending in CRLF, the body base64 UTF-8 text.
QByteArray postaMetni(const GidenPosta &p, const QString &gonderen, const QString &alici);

// The outbox for the admin: one line per entry (number, date, kind, subject, firm, sent or not,
// attempts, last error), never a password.
QStringList gidenKutusuListesi(Store &store);

// The relay connections open now: libcurl opens and closes them through it, and a stop may cut
// them from another thread.
class SoketKaydi {
public:
    int ac(int aile, int tur, int protokol); // -1 once cut
    int kapat(int soket);
    void kes(); // cuts the open ones and refuses new ones
    void sifirla();

private:
    std::mutex m_mutex;
    std::set<int> m_soketler;
    bool m_kesildi = false;
};

class Postaci {
public:
    Postaci(Store &store, Ayarlar ayarlar, Gunluk gunluk = {});
    ~Postaci();
    Postaci(const Postaci &) = delete;
    Postaci &operator=(const Postaci &) = delete;

    void baslat();
    // Waits for the thread. A delivery under way (or the goodbye to the relay) gets durmaPayi to
    // finish; then its connection is cut, so that a relay that hangs cannot hold the stop.
    void durdur();

private:
    void calis();
    void tur();
    bool gonder(void *curl, const GidenPosta &p, QString &hata);
    void gonderildi(const GidenPosta &p);
    void basarisiz(const GidenPosta &p, int deneme, const QString &hata);
    void yaz(const QString &satir) const;

    Store &m_store;
    Ayarlar m_ayarlar;
    Gunluk m_gunluk;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_dur = false;   // under m_mutex
    bool m_bitti = true;  // the thread has left its loop; under m_mutex
    SoketKaydi m_soketler;
    // Accepted by the relay but not marked in the database: never sent again by this process.
    std::set<int> m_kabulEdilen;
};

} // namespace server::posta
