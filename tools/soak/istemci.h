#pragma once
// One soak client: a customer's or a representative's day against the server, through the
// program's own connection (BaglantiKur's retries) and proxy, from a loopback address of its own.
// It keeps what the server acknowledged (orders, marks) for the check at the end.

#include "denetim.h"
#include "hazirlik.h"

#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <vector>

class TServerMethods1Client;

namespace soak {

using Saat = std::chrono::steady_clock;

// What the clients share with the program that runs them.
struct Ortam {
    QString host = QStringLiteral("127.0.0.1");
    int port = 9090;
    bool harici = false;        // a server the soak does not run (its connection errors are expected)
    QString etiket;             // the run's tag, in the orders' notes
    Saat::time_point bitis;     // no new day's work after this
    Saat::time_point sertBitis; // no call at all after this
    Katalog katalog;
    int dusunmeEnAz = 100, dusunmeEnCok = 400; // ms between a user's actions
    // Kills of the server so far, and when the last one came (ms of Saat since its epoch). Raised
    // before the kill, so that a call broken by it knows.
    std::atomic<int> olumler{0};
    std::atomic<long long> sonOlumMs{-1000000};
    std::atomic<bool> sunucuKapali{false};
    std::atomic<bool> dur{false}; // the server cannot be run any more: stop at once
};

struct IstemciSayaci {
    long cagrilar = 0;
    long beklenenHatalar = 0;   // broken by a kill of the server
    long beklenmeyenHatalar = 0;
    long ulasilamadi = 0;       // BaglantiKur gave up (the server was down), waited and tried again
    long yenidenGiris = 0;      // logins again after the server forgot the address (a restart)
    long isaretHatalari = 0;    // a cart read that did not show an acknowledged mark
    long kurtarilan = 0;        // orders whose answer was lost and whose retry found them placed
    QStringList hatalar;        // the first unexpected ones
};

class Istemci {
public:
    Istemci(Ortam &o, const SoakKullanicisi &k, int no, const QString &yerelAdres, unsigned tohum);

    // The day's loop, until the ortam's end (bounded in rounds too).
    void calis();

    const std::vector<BeklenenSiparis> &siparisler() const { return m_siparisler; }
    const std::map<int, int> &isaretler() const { return m_model; }
    const IstemciSayaci &sayac() const { return m_s; }

private:
    enum class Sonuc { Tamam, Hata, Ulasilamadi };
    struct SepetSatiri {
        int sirano = 0;
        int stokno = 0;
        double miktar = 0;
        int sec = 0;
    };
    struct Aday {
        int stokno = 0;
        QString barkod, adi;
        double fiyat = 0, kdv = 0, ind[4] = {0, 0, 0, 0};
        int k = 0;
    };

    template <class Fn>
    Sonuc cagir(const char *ad, Fn &&fn);
    void hataSay(const char *ad, const std::exception &e, int olum0, Saat::time_point bas);
    void beklenmeyen(const QString &metin);
    void dusun();
    int zar(int enAz, int enCok);
    TSonucBilgisi kayit() const;

    bool giris();
    void tur();
    void ara();
    void okumalar();
    bool ekle(); // true when a line was added
    std::optional<std::vector<SepetSatiri>> sepetOku(bool eklendi);
    std::optional<std::vector<SepetSatiri>> sepetOkuBir();
    void isaretle(const std::vector<SepetSatiri> &satirlar);
    bool isaretDenetle(const std::vector<SepetSatiri> &satirlar);
    bool secenekleriAl();
    void siparisVer(const std::vector<SepetSatiri> &satirlar);
    void sil(const std::vector<SepetSatiri> &satirlar);

    Ortam &m_o;
    SoakKullanicisi m_k;
    int m_no;
    TSQLConnection m_bag;
    std::mt19937 m_zar;
    TSonucBilgisi m_oturum;
    bool m_girisli = false;
    int m_girisOlumu = 0; // kills before the login
    std::vector<Aday> m_adaylar;
    int m_teslim = 0;
    std::vector<std::pair<int, int>> m_kargolar; // cargo type, a firm of it
    int m_siparisNo = 0;
    std::vector<BeklenenSiparis> m_siparisler;
    std::map<int, int> m_model; // cart line -> the mark the server acknowledged last
    IstemciSayaci m_s;
};

} // namespace soak
