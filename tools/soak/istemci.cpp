/*
 * Simulates one user against the server: calis logs in through giris, then repeats tur, which
 * searches, does random reads, adds parts, reads the cart, marks lines, checks the marks,
 * sometimes orders and deletes a line. Every server call goes through cagir, which retries while
 * the server is unreachable and sorts failures into expected ones (near a server kill, seen
 * through Ortam's shared atomics) and unexpected ones. m_model holds the last acknowledged mark of
 * each cart line, and isaretDenetle compares every cart read with it. siparisVer records each
 * order it tries in m_siparisler, for the check at the end.
 */
#include "istemci.h"

#include "platform/datasnap/error.h"
#include "platform/datasnap/packet.h"
#include "platform/net/socket.h"
#include "remote/sonuclar.h"
#include "remote/tservermethods1client.h"
#include "remote/uzakcagri.h"

#include "core/erisim.h"

#include <QDebug>

#include <algorithm>
#include <thread>

namespace soak {

namespace {

using server::erisim::kOturumGecersiz;

// Index of the column with exactly this name, or -1; sayi and metin turn -1 into 0 or an empty
// string.
int sutun(const dsnap::Table &t, const char *ad)
{
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == ad)
            return int(i);
    return -1;
}

// An integer or double cell as a double; any other cell, or an index out of range, reads 0.
double sayi(const std::vector<dsnap::Cell> &satir, int i)
{
    if (i < 0 || size_t(i) >= satir.size())
        return 0;
    if (const auto *n = std::get_if<std::int64_t>(&satir[size_t(i)]))
        return double(*n);
    if (const auto *d = std::get_if<double>(&satir[size_t(i)]))
        return *d;
    return 0;
}

// Only UTF-16 string cells give text; anything else reads empty.
QString metin(const std::vector<dsnap::Cell> &satir, int i)
{
    if (i < 0 || size_t(i) >= satir.size())
        return {};
    if (const auto *s = std::get_if<std::u16string>(&satir[size_t(i)]))
        return QString::fromStdU16String(*s);
    return {};
}

// An empty answer gives an empty table instead of being parsed.
dsnap::Table paket(const QVariant &v)
{
    const QByteArray b = v.toByteArray();
    if (b.isEmpty())
        return {};
    return dsnap::readPacket(std::string_view(b.constData(), size_t(b.size())));
}

int okuyucuSutunu(TDBXReader &r, const char *ad)
{
    for (int i = 0; i < r.ColumnCount(); ++i)
        if (r.ColumnName(i) == QLatin1String(ad))
            return i;
    return -1;
}

// Reads a reader to its end, at most 100000 rows; a null reader is allowed.
void tuket(TDBXReader *r)
{
    for (int n = 0; r && n < 100000 && r->Next(); ++n) {
    }
}

} // namespace

// All the client's random choices come from m_zar, seeded by tohum.
Istemci::Istemci(Ortam &o, const SoakKullanicisi &k, int no, const QString &yerelAdres, unsigned tohum)
    : m_o(o), m_k(k), m_no(no), m_zar(tohum)
{
    m_bag.SetParam(QStringLiteral("HostName"), o.host);
    m_bag.SetParam(QStringLiteral("Port"), QString::number(o.port));
    m_bag.SetParam(QStringLiteral("LocalAddress"), yerelAdres);
    m_bag.SetParam(QStringLiteral("ConnectTimeout"), QStringLiteral("5000"));
    m_bag.SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("30000"));
}

// Both ends are inclusive: zar(0, 9) < 6 holds six times in ten.
int Istemci::zar(int enAz, int enCok) { return std::uniform_int_distribution<int>(enAz, enCok)(m_zar); }

void Istemci::dusun()
{
    const auto bekle = std::chrono::milliseconds(zar(m_o.dusunmeEnAz, m_o.dusunmeEnCok));
    // The pause never runs past the hard deadline.
    std::this_thread::sleep_until(std::min(Saat::now() + bekle, m_o.sertBitis));
}

// Each call gets its own copy of the session record.
TSonucBilgisi Istemci::kayit() const
{
    TSonucBilgisi k;
    k.Kopyala(m_oturum);
    return k;
}

// Every unexpected error is counted, but only the first five texts are kept.
void Istemci::beklenmeyen(const QString &metin)
{
    ++m_s.beklenmeyenHatalar;
    if (m_s.hatalar.size() < 5)
        m_s.hatalar << metin;
}

void Istemci::hataSay(const char *ad, const std::exception &e, int olum0, Saat::time_point bas)
{
    // Example: the last kill at 10000 ms and a call started at 11500 ms: 10000 >= 9500, so the
    // error counts as expected.
    const long long basMs = std::chrono::duration_cast<std::chrono::milliseconds>(bas.time_since_epoch()).count();
    // A kill during the call, or just before it (the process may still have been dying).
    const bool oldurulen = m_o.olumler.load() != olum0 || m_o.sunucuKapali.load() || m_o.sonOlumMs.load() >= basMs - 2000;
    // On an external server kills are not known, so network errors there are expected too.
    const bool ag = dynamic_cast<const net::NetError *>(&e) != nullptr;
    if (oldurulen || (m_o.harici && ag)) {
        ++m_s.beklenenHatalar;
        return;
    }
    beklenmeyen(QStringLiteral("%1: %2").arg(QLatin1String(ad), QString::fromUtf8(e.what())));
}

// UzakCagri returning false means the server was not reached: the loop counts it, waits a second
// and tries again. An exception ends the call as Hata with no retry; the deadline, the stop flag
// or 1000 tries end it as Ulasilamadi.
template <class Fn>
Istemci::Sonuc Istemci::cagir(const char *ad, Fn &&fn)
{
    // Bounded by the hard deadline: BaglantiKur tries 11 times in about 5 s, then the user waits
    // and tries again.
    for (int deneme = 0; deneme < 1000; ++deneme) {
        if (Saat::now() >= m_o.sertBitis || m_o.dur.load())
            return Sonuc::Ulasilamadi;
        // Taken before the call so that hataSay can tell whether a kill came during it.
        const int olum0 = m_o.olumler.load();
        const Saat::time_point bas = Saat::now();
        ++m_s.cagrilar;
        try {
            if (UzakCagri(m_bag, Acilis::Sessiz, fn))
                return Sonuc::Tamam;
        } catch (const dsnap::RemoteError &e) {
            // A restarted server may refuse what it no longer knows: the user logs in again.
            if (QString::fromUtf8(e.what()).endsWith(QString::fromUtf8(kOturumGecersiz)) &&
                (m_o.harici || m_o.olumler.load() != m_girisOlumu)) {
                // The session was lost to a restart since this login, so the next round logs in
                // again.
                m_girisli = false;
                ++m_s.beklenenHatalar;
                return Sonuc::Hata;
            }
            hataSay(ad, e, olum0, bas);
            return Sonuc::Hata;
        } catch (const std::exception &e) {
            hataSay(ad, e, olum0, bas);
            return Sonuc::Hata;
        }
        ++m_s.ulasilamadi;
        std::this_thread::sleep_until(std::min(Saat::now() + std::chrono::seconds(1), m_o.sertBitis));
    }
    return Sonuc::Ulasilamadi;
}

void Istemci::calis()
{
    for (int tur = 0; tur < 1000000 && Saat::now() < m_o.bitis && !m_o.dur.load(); ++tur) {
        // A failed login waits a think time before the next try.
        if (!m_girisli && !giris()) {
            dusun();
            continue;
        }
        this->tur();
    }
}

bool Istemci::giris()
{
    const int olum0 = m_o.olumler.load();
    bool geldi = false;
    const Sonuc s = cagir("BuyukGetir", [&](TServerMethods1Client &p) {
        if (const TSonucBilgisi *g = p.BuyukGetir(m_k.bilgisayarId)) {
            m_oturum.Kopyala(*g);
            geldi = true;
        }
    });
    if (s != Sonuc::Tamam)
        return false;
    // A completed call with no record, or a record saying no user, means the prepared computer is
    // not known to the server.
    if (!geldi || !m_oturum.Varmi) {
        beklenmeyen(QStringLiteral("BuyukGetir: no user for %1").arg(m_k.bilgisayarId));
        return false;
    }
    // The program adds its own identity to the record.
    m_oturum.BILGISAYARID = m_k.bilgisayarId;
    // Gives each client a distinct computer name from its number.
    m_oturum.BilgiSayarAdi = QStringLiteral("SOAK%1").arg(m_no);
    m_oturum.BilgisayarKullanici = QStringLiteral("soak");
    m_oturum.Icip = QStringLiteral("127.0.0.1");
    if (m_k.temsilci) {
        // A representative chooses his customer.
        bool bulundu = false;
        const Sonuc a = cagir("CariAra", [&](TServerMethods1Client &p) {
            TDBXReader *r = p.CariAra(kayit(), m_k.carikod);
            if (!r)
                return;
            const int no = okuyucuSutunu(*r, "CARINO"), kod = okuyucuSutunu(*r, "CARIKOD"),
                      ad = okuyucuSutunu(*r, "CARIADI");
            // Scans at most 1000 rows for the client's own account number; a missing CARINO column
            // matches nothing.
            for (int n = 0; n < 1000 && r->Next(); ++n)
                if (no >= 0 && r->Value(no).AsInt32() == m_k.carino) {
                    m_oturum.CARINO = m_k.carino;
                    if (kod >= 0)
                        m_oturum.carikod = r->Value(kod).AsString();
                    if (ad >= 0)
                        m_oturum.CariAdi = r->Value(ad).AsString();
                    bulundu = true;
                }
        });
        if (a != Sonuc::Tamam)
            return false;
        if (!bulundu) {
            beklenmeyen(QStringLiteral("CariAra: %1 does not list %2").arg(m_k.adi, m_k.carikod));
            return false;
        }
    } else if (m_oturum.CARINO != m_k.carino) {
        beklenmeyen(QStringLiteral("BuyukGetir: %1 got account %2").arg(m_k.adi).arg(m_oturum.CARINO));
        return false;
    }
    m_girisli = true;
    // The kill count from before login, so a later session-invalid answer after a further kill is
    // expected.
    m_girisOlumu = olum0;
    return true;
}

void Istemci::tur()
{
    dusun();
    ara();
    dusun();
    okumalar();
    dusun();
    const bool eklendi = ekle();
    dusun();
    // Passing eklendi lets an empty cart right after an add trigger a login again.
    std::optional<std::vector<SepetSatiri>> sepet = sepetOku(eklendi);
    if (!sepet)
        return;
    isaretDenetle(*sepet);
    // emplace adds only lines new to the model, with the mark just read; known lines keep what
    // isaretDenetle left.
    for (const SepetSatiri &s : *sepet)
        m_model.emplace(s.sirano, s.sec);
    // An empty cart has nothing to mark, order or delete.
    if (sepet->empty())
        return;
    dusun();
    isaretle(*sepet);
    dusun();
    sepet = sepetOku(false);
    if (!sepet)
        return;
    isaretDenetle(*sepet);
    // The verified read is what the order will hold.
    for (const SepetSatiri &s : *sepet)
        m_model[s.sirano] = s.sec;
    // An order in six rounds of ten, and only when at least one line is marked.
    if (zar(0, 9) < 6 && std::any_of(sepet->begin(), sepet->end(), [](const SepetSatiri &s) { return s.sec == 1; })) {
        dusun();
        siparisVer(*sepet);
        sepet = sepetOku(false);
        if (!sepet)
            return;
        isaretDenetle(*sepet);
    }
    // More than six lines: one is deleted, so the cart stays small.
    if (sepet->size() > 6) {
        dusun();
        sil(*sepet);
    }
}

void Istemci::ara()
{
    const QStringList &k = m_o.katalog.kelimeler;
    // No catalog words: no search, and the earlier candidates stay.
    if (k.isEmpty())
        return;
    const QString kelime = k.at(zar(0, int(k.size()) - 1));
    std::vector<Aday> adaylar;
    const Sonuc s = cagir("StokAraGetir", [&](TServerMethods1Client &p) {
        const dsnap::Table t = paket(p.StokAraGetir(kelime, kayit()));
        const int no = sutun(t, "STOK_STOKNO"), barkod = sutun(t, "BARKOD"), adi = sutun(t, "ADI"),
                  fiyat = sutun(t, "FIYAT"), kdv = sutun(t, "KDV"), kk = sutun(t, "K");
        const int ind[4] = {sutun(t, "IND1"), sutun(t, "IND2"), sutun(t, "IND3"), sutun(t, "IND4")};
        for (const auto &r : t.rows) {
            Aday a;
            a.stokno = int(sayi(r, no));
            a.barkod = metin(r, barkod);
            a.adi = metin(r, adi);
            a.fiyat = sayi(r, fiyat);
            a.kdv = sayi(r, kdv);
            a.k = int(sayi(r, kk));
            for (int i = 0; i < 4; ++i)
                a.ind[i] = sayi(r, ind[i]);
            // Rows without a stock number are not candidates.
            if (a.stokno > 0)
                adaylar.push_back(a);
        }
    });
    // A failed or empty search keeps the earlier candidates.
    if (s == Sonuc::Tamam && !adaylar.empty())
        m_adaylar = std::move(adaylar);
}

void Istemci::okumalar()
{
    const int carino = m_k.carino;
    // Pictures of the list, the new and campaign lists, the history, the statement, the counters.
    if (!m_o.katalog.resimli.empty() && zar(0, 9) < 4) {
        const int stokno = m_o.katalog.resimli[size_t(zar(0, int(m_o.katalog.resimli.size()) - 1))];
        cagir("ResimVer5", [&](TServerMethods1Client &p) {
            qint64 boy = 0;
            TStream *a = p.ResimVer5(stokno, boy);
            AkisiKopyala(a, boy);
        });
    }
    // One of six reads, each equally likely.
    switch (zar(0, 5)) {
    case 0:
        cagir("YenilerVer2", [&](TServerMethods1Client &p) { paket(p.YenilerVer2(carino)); });
        break;
    case 1:
        cagir("KampanyaliVer2",
              [&](TServerMethods1Client &p) { paket(p.KampanyaliVer2(carino, m_oturum.SaticiNo)); });
        break;
    case 2:
        cagir("OncekiSiparisler", [&](TServerMethods1Client &p) { tuket(p.OncekiSiparisler(carino)); });
        break;
    case 3:
        cagir("CariEkstreVer", [&](TServerMethods1Client &p) { tuket(p.CariEkstreVer(carino)); });
        break;
    case 4:
        cagir("BalonGetir", [&](TServerMethods1Client &p) { tuket(p.BalonGetir(kayit())); });
        break;
    default:
        cagir("BakiyelerVer2", [&](TServerMethods1Client &p) { tuket(p.BakiyelerVer2(carino)); });
        break;
    }
}

bool Istemci::ekle()
{
    bool eklendi = false;
    if (m_adaylar.empty())
        return eklendi;
    // One to three adds, each of a random candidate with a quantity of 1 to 5.
    const int adet = zar(1, 3);
    for (int i = 0; i < adet; ++i) {
        const Aday a = m_adaylar[size_t(zar(0, int(m_adaylar.size()) - 1))];
        const double miktar = zar(1, 5);
        int sonuc = -1;
        const Sonuc s = cagir("SepetEkle2", [&](TServerMethods1Client &p) {
            sonuc = p.SepetEkle2(kayit(), m_k.carino, a.stokno, a.barkod, a.adi, miktar, a.kdv, a.fiyat, a.ind[0],
                                 m_oturum.Sirano, a.k, a.ind[1], a.ind[2], a.ind[3]);
        });
        // An answer other than 1 from a completed call is counted as unexpected.
        if (s == Sonuc::Tamam && sonuc != 1)
            beklenmeyen(QStringLiteral("SepetEkle2 refused part %1 for %2").arg(a.stokno).arg(m_k.carikod));
        // A failed call ends the adds; the next cart read shows whether it got through.
        if (s != Sonuc::Tamam)
            return eklendi; // whether it was added shows in the next read
        eklendi = true;
        dusun();
    }
    return eklendi;
}

std::optional<std::vector<Istemci::SepetSatiri>> Istemci::sepetOkuBir()
{
    std::vector<SepetSatiri> out;
    const Sonuc s = cagir("SepetVer2", [&](TServerMethods1Client &p) {
        const dsnap::Table t = paket(p.SepetVer2(m_k.carino));
        // A column the answer lacks reads 0 for every row.
        const int sec = sutun(t, "SEC"), sirano = sutun(t, "SIRANO"), stokno = sutun(t, "STOKNO"),
                  miktar = sutun(t, "MIKTAR");
        for (const auto &r : t.rows)
            out.push_back({int(sayi(r, sirano)), int(sayi(r, stokno)), sayi(r, miktar), int(sayi(r, sec))});
    });
    if (s != Sonuc::Tamam)
        return std::nullopt;
    return out;
}

std::optional<std::vector<Istemci::SepetSatiri>> Istemci::sepetOku(bool eklendi)
{
    std::optional<std::vector<SepetSatiri>> sepet = sepetOkuBir();
    // The read is returned as it is unless the cart came back empty while the model or an add says
    // it should have lines.
    if (!sepet || !sepet->empty() || (m_model.empty() && !eklendi))
        return sepet;
    // An empty cart where lines should be: a restarted server no longer knows this address and
    // answers the calls without a session record empty. The program's user logs in again.
    m_girisli = false;
    if (!giris())
        return std::nullopt;
    ++m_s.yenidenGiris;
    return sepetOkuBir();
}

void Istemci::isaretle(const std::vector<SepetSatiri> &satirlar)
{
    std::vector<int> istenen;
    for (size_t i = 0; i < satirlar.size(); ++i)
        istenen.push_back(zar(0, 3) == 0 ? 0 : 1);
    if (std::none_of(istenen.begin(), istenen.end(), [](int v) { return v == 1; }))
        istenen[size_t(zar(0, int(istenen.size()) - 1))] = 1;
    for (size_t i = 0; i < satirlar.size(); ++i) {
        const int sirano = satirlar[i].sirano;
        // A line already at its wanted mark is skipped four times in five, so the same mark is
        // sometimes sent again.
        if (istenen[i] == satirlar[i].sec && zar(0, 4) != 0)
            continue;
        // Marking again is harmless: tried up to three times.
        Sonuc s = Sonuc::Hata;
        // Only Hata is retried; an unreachable server ends the tries, and a lost login is restored
        // before each try.
        for (int deneme = 0; deneme < 3 && s == Sonuc::Hata; ++deneme) {
            if (!m_girisli && !giris())
                break;
            s = cagir("SepetSecimGuncelle", [&](TServerMethods1Client &p) { p.SepetSecimGuncelle(sirano, istenen[i]); });
        }
        // A failed mark leaves its state unknown, so the line leaves the model and is not checked.
        if (s == Sonuc::Tamam)
            m_model[sirano] = istenen[i];
        else
            m_model.erase(sirano);
        dusun();
    }
}

bool Istemci::isaretDenetle(const std::vector<SepetSatiri> &satirlar)
{
    // The cart read as line number to mark.
    std::map<int, int> okunan;
    for (const SepetSatiri &s : satirlar)
        okunan[s.sirano] = s.sec;
    bool tamam = true;
    for (auto it = m_model.begin(); it != m_model.end();) {
        const auto o = okunan.find(it->first);
        // An acknowledged line missing from the read counts as vanished and leaves the model.
        if (o == okunan.end()) {
            ++m_s.isaretHatalari;
            if (m_s.hatalar.size() < 5)
                m_s.hatalar << QStringLiteral("cart line %1 of %2 vanished").arg(it->first).arg(m_k.carikod);
            it = m_model.erase(it);
            tamam = false;
            continue;
        }
        if (o->second != it->second) {
            ++m_s.isaretHatalari;
            if (m_s.hatalar.size() < 5)
                m_s.hatalar << QStringLiteral("cart line %1 of %2 reads mark %3 after %4 was acknowledged")
                                   .arg(it->first)
                                   .arg(m_k.carikod)
                                   .arg(o->second)
                                   .arg(it->second);
            // The model takes the read mark, so one fault is counted once.
            it->second = o->second;
            tamam = false;
        }
        ++it;
    }
    return tamam;
}

bool Istemci::secenekleriAl()
{
    // Choices are fetched once and reused after they are all there.
    if (m_teslim > 0 && !m_kargolar.empty())
        return true;
    std::vector<int> kargolar;
    const Sonuc s = cagir("TeslimVer", [&](TServerMethods1Client &p) {
        TDBXReader *r = p.TeslimVer();
        if (r && r->Next())
            m_teslim = r->Value(0).AsInt32();
        r = p.KargoVer();
        // At most 100 cargo types, each paired with the first firm KargolarVer lists for it.
        for (int n = 0; r && n < 100 && r->Next(); ++n)
            kargolar.push_back(r->Value(0).AsInt32());
        for (int kargo : kargolar) {
            TDBXReader *f = p.KargolarVer(kargo);
            if (f && f->Next())
                m_kargolar.emplace_back(kargo, f->Value(0).AsInt32());
            tuket(f);
        }
    });
    if (s == Sonuc::Tamam && (m_teslim <= 0 || m_kargolar.empty()))
        beklenmeyen(QStringLiteral("no delivery or cargo choices"));
    return s == Sonuc::Tamam && m_teslim > 0 && !m_kargolar.empty();
}

void Istemci::siparisVer(const std::vector<SepetSatiri> &satirlar)
{
    if (!secenekleriAl())
        return;
    BeklenenSiparis b;
    // Example: etiket "A", client 3, its third order: "SOAK A 3-3".
    b.notu = QStringLiteral("SOAK %1 %2-%3").arg(m_o.etiket).arg(m_no).arg(++m_siparisNo);
    b.carino = m_k.carino;
    // Only marked lines are expected in the order.
    for (const SepetSatiri &s : satirlar)
        if (s.sec == 1)
            b.satirlar.push_back({s.sirano, s.stokno, s.miktar});
    const std::pair<int, int> secim = m_kargolar[size_t(zar(0, int(m_kargolar.size()) - 1))];
    const int kargo = secim.first, firma = secim.second;
    // The user presses the button again after an error; the server must not make two orders.
    for (int deneme = 0; deneme < 4; ++deneme) {
        bool cevap = false;
        const Sonuc s = cagir("SiparisKaydet", [&](TServerMethods1Client &p) {
            cevap = p.SiparisKaydet(kayit(), m_k.carino, m_teslim, kargo, b.notu, m_oturum.Sirano, firma);
        });
        if (s == Sonuc::Tamam) {
            if (cevap) {
                b.onaylandi = true;
            } else if (deneme > 0) {
                // The lines are gone: the first call placed the order before its answer was lost.
                b.onaylandi = true;
                ++m_s.kurtarilan;
            } else {
                beklenmeyen(QStringLiteral("SiparisKaydet answered false for %1").arg(b.notu));
            }
            break;
        }
        if (s == Sonuc::Ulasilamadi)
            break;
        dusun();
    }
    // The ordered lines leave the model either way, so later reads do not count them as vanished.
    for (const BeklenenSatir &l : b.satirlar)
        m_model.erase(l.sepetSirano);
    // Unacknowledged orders are recorded too, with onaylandi false.
    m_siparisler.push_back(std::move(b));
}

void Istemci::sil(const std::vector<SepetSatiri> &satirlar)
{
    // The oldest unmarked line, else the oldest.
    auto it = std::find_if(satirlar.begin(), satirlar.end(), [](const SepetSatiri &s) { return s.sec == 0; });
    // No unmarked line: the first line read goes.
    if (it == satirlar.end())
        it = satirlar.begin();
    const int sirano = it->sirano;
    int sonuc = -1;
    if (!m_girisli && !giris())
        return;
    const Sonuc s = cagir("SepetSatirSil",
                          [&](TServerMethods1Client &p) { sonuc = p.SepetSatirSil(kayit(), sirano, QString()); });
    // The line leaves the model whatever the answer, so its presence is not checked afterwards.
    m_model.erase(sirano);
    // Any answer other than 1 from a completed call is counted as unexpected.
    if (s == Sonuc::Tamam && sonuc != 1)
        beklenmeyen(QStringLiteral("SepetSatirSil refused line %1 of %2").arg(sirano).arg(m_k.carikod));
}

} // namespace soak
