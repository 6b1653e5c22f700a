/*
 * Runs the quick order. setGirdiler groups the input lines by stock number or folded code; baslat
 * or adayiSec then pass a list of groups to calistir, which clones the connection on the main
 * thread and starts a worker. On the worker, a Gonderici searches each group's code, picks a row
 * and adds it to the cart, keeping one cart snapshot for the run. Each group's result is posted
 * back and written to its lines by grupBitti. When the worker ends, isBitti gives every line still
 * pending its reason and emits bitti. The shared Is carries the cancel and failure flags between
 * the threads, and a non-null m_is marks a run as active.
 */
#include "hizlisiparis.h"

#include "catalogue/kodeslesmesi.h"
#include "platform/datasnap/error.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/socket.h"
#include "remote/records/baglantiu.h"
#include "remote/sonuclar.h"
#include "remote/uzakcagri.h"
#include "session/async.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QSet>

#include <atomic>
#include <exception>

namespace siparis {

QString SonucAdi(Sonuc s)
{
    switch (s) {
    case Sonuc::Bekliyor: return QStringLiteral("Bekliyor");
    case Sonuc::Eklendi: return QStringLiteral("Eklendi");
    case Sonuc::Bulunamadi: return QStringLiteral("Bulunamadı");
    case Sonuc::Belirsiz: return QStringLiteral("Belirsiz");
    case Sonuc::MiktarGecersiz: return QStringLiteral("Miktar geçersiz");
    case Sonuc::Reddedildi: return QStringLiteral("Sunucu kabul etmedi");
    case Sonuc::ArtikSatilmiyor: return QStringLiteral("Artık satılmıyor");
    case Sonuc::Hata: return QStringLiteral("Aranamadı");
    case Sonuc::Baglanti: return QStringLiteral("Bağlantı yok");
    case Sonuc::IptalEdildi: return QStringLiteral("İptal edildi");
    }
    return {};
}

Girdi GirdiYap(const ListeSatiri &s)
{
    Girdi g;
    g.satirNo = s.satirNo;
    g.kod = s.kod;
    g.miktarYazisi = s.miktarYazisi;
    g.miktar = s.miktar;
    g.miktarGecerli = s.miktarGecerli;
    return g;
}

struct HizliSiparis::Is {
    // The main thread sets this flag; the worker reads it between groups.
    std::atomic<bool> iptal{false};
    // Why the run stopped early: the connection could not be opened, or it broke.
    std::atomic<bool> acilamadi{false};
    std::atomic<bool> koptu{false};
    // Held through a shared_ptr so the clone stays alive while the worker uses it.
    std::shared_ptr<TSQLConnection> klon;
    // The worker's own copy of the account info, so the worker never touches sbilgi.
    TSonucBilgisi bilgi;
    QList<Grup> gruplar;
    // Entry i here belongs to gruplar[i] and gives that group's index in m_gruplar, where its
    // lines are listed.
    QList<int> numaralar; // the groups' places in the engine's list
    int istenenStokno = 0;
};

namespace {

QString sayiYazisi(double v)
{
    // Formats with up to 15 significant digits in the current locale, without trailing zeros, so
    // 3.0 shows as "3".
    return QLocale().toString(v, 'g', 15);
}

// The transport failed: the connection cannot be trusted for the next line.
bool baglantiHatasi(const std::exception &e)
{
    // Only network and protocol errors stop the run. Any other exception counts against the
    // current line alone, and the run goes on.
    return dynamic_cast<const net::NetError *>(&e) || dynamic_cast<const dsnap::ProtocolError *>(&e);
}

QString yazi(const data::ClientDataSet &ds, int satir, const char *alan)
{
    const int k = ds.FieldIndex(QString::fromLatin1(alan));
    // A missing field or a null value gives an empty string, so a result without one of these
    // columns still yields an Aday.
    return k < 0 || ds.isNull(satir, k) ? QString() : ds.textValue(satir, k);
}

double sayi(const data::ClientDataSet &ds, int satir, const char *alan)
{
    const int k = ds.FieldIndex(QString::fromLatin1(alan));
    return k < 0 || ds.isNull(satir, k) ? 0.0 : ds.realValue(satir, k);
}

Aday adayYap(const data::ClientDataSet &ds, int satir)
{
    Aday a;
    // STOK_STOKNO and DURUM are read as reals and truncated to int; a missing value gives 0.
    a.stokno = int(sayi(ds, satir, "STOK_STOKNO"));
    a.kod = yazi(ds, satir, "BARKOD");
    a.barkod = yazi(ds, satir, "BARKOD_BARKODNO");
    a.oem = yazi(ds, satir, "OEMNO");
    a.adi = yazi(ds, satir, "ADI");
    a.marka = yazi(ds, satir, "MARKA");
    a.fiyat = sayi(ds, satir, "FIYAT");
    a.netFiyat = sayi(ds, satir, "NETFIYAT");
    a.durum = int(sayi(ds, satir, "DURUM"));
    return a;
}

// The worker's view of the cart: read once, read again only for a part this run has changed.
struct SepetDurumu {
    data::ClientDataSet sepet;
    bool okundu = false;
    // Stock numbers whose cart line this run has touched. Meeting one of them again forces a fresh
    // read, because its line in the snapshot may be stale.
    QSet<int> degisenler;
};

class Gonderici {
public:
    Gonderici(TServerMethods1Client &p, HizliSiparis::Is &is, dsnap::CodePage kodSayfasi)
        : m_p(p), m_is(is), m_kodSayfasi(kodSayfasi)
    {
    }

    HizliSiparis::GrupSonucu isle(const HizliSiparis::Grup &g)
    {
        HizliSiparis::GrupSonucu r;
        // A candidate chosen by the user (istenenStokno) overrides the group's own stock number.
        // When both are 0, sec picks the row by exact match.
        const int istenen = m_is.istenenStokno > 0 ? m_is.istenenStokno : g.stokno;
        data::ClientDataSet liste;
        int satir = -1;
        try {
            // A blank code skips the search and leaves satir at -1.
            if (!g.kod.trimmed().isEmpty()) {
                ara(g.kod, liste);
                satir = sec(liste, g.kod, istenen, r);
            }
            // A reorder whose code no longer finds the part tries the OEM number.
            if (satir < 0 && istenen > 0 && !g.yedekKod.trimmed().isEmpty()
                && katalog::KoduSadelestir(g.yedekKod) != katalog::KoduSadelestir(g.kod)) {
                // This fallback runs only when a stock number is wanted and the OEM number folds
                // to something other than the code, so the same search is not sent twice. Because
                // istenen > 0 here, sec only looks up the stock number and never marks the group
                // Belirsiz.
                ara(g.yedekKod, liste);
                satir = sec(liste, g.yedekKod, istenen, r);
            }
        } catch (const std::exception &e) {
            // A broken transport also sets koptu, which ends the worker's loop after this group.
            if (baglantiHatasi(e)) {
                m_is.koptu = true;
                r.sonuc = Sonuc::Baglanti;
                r.aciklama = QStringLiteral("Bağlantı koptu, satır gönderilmedi");
                return r;
            }
            r.sonuc = Sonuc::Hata;
            r.aciklama = QStringLiteral("Aranamadı: ") + QString::fromUtf8(e.what());
            return r;
        }
        // When no row was picked: if the group carried its own stock number, the part of a reorder
        // is gone. A Belirsiz set by sec is kept. Otherwise the search found nothing.
        if (satir < 0) {
            if (istenen > 0 && g.stokno > 0) {
                r.sonuc = Sonuc::ArtikSatilmiyor;
                r.aciklama = SonucAdi(r.sonuc);
            } else if (r.sonuc == Sonuc::Bekliyor) {
                r.sonuc = Sonuc::Bulunamadi;
                r.aciklama = SonucAdi(r.sonuc);
            }
            return r;
        }
        // The found row is copied into the result before sending, so even a rejected or failed add
        // shows which part was tried.
        const Aday a = adayYap(liste, satir);
        r.stokno = a.stokno;
        r.stokAdi = a.adi;
        r.kod = a.kod;
        r.fiyat = a.fiyat;
        r.netFiyat = a.netFiyat;
        gonder(liste, satir, g.miktar, r);
        return r;
    }

private:
    void ara(const QString &kod, data::ClientDataSet &liste)
    {
        // Each search is given a fresh copy of the run's account info, not m_is.bilgi itself.
        TSonucBilgisi kopya;
        kopya.Kopyala(m_is.bilgi);
        PaketiYukle(liste, m_p.StokAraGetir(kod, kopya), m_kodSayfasi);
    }

    // The row to add, or -1 with the outcome (ambiguous, with its candidates) in r.
    int sec(const data::ClientDataSet &liste, const QString &kod, int istenen, HizliSiparis::GrupSonucu &r)
    {
        // An inactive or empty result has no row to pick. r stays Bekliyor, so isle chooses
        // between Bulunamadi and ArtikSatilmiyor.
        if (!liste.Active() || liste.RecordCount() == 0)
            return -1;
        // When a stock number is wanted, no matching rule applies: FindRow looks up that stock
        // number's row directly.
        if (istenen > 0)
            return liste.FindRow(QStringLiteral("STOK_STOKNO"), istenen);
        const QList<int> tam = katalog::TamEslesenSatirlar(liste, kod);
        if (tam.size() == 1)
            return tam.first();
        // Several exact matches are the candidates; with none, the rows of the search are.
        QList<int> adaylar = tam;
        if (adaylar.isEmpty())
            for (int i = 0; i < liste.RecordCount(); ++i)
                adaylar.append(i);
        r.adaylar.clear();
        // At most kAdaySiniri (20) candidates are kept, but the message counts all of them. For
        // example, 35 search rows keep 20 candidates and say "35 aday".
        for (int i = 0; i < adaylar.size() && i < HizliSiparis::kAdaySiniri; ++i)
            r.adaylar.append(adayYap(liste, adaylar[i]));
        r.sonuc = Sonuc::Belirsiz;
        r.aciklama = QStringLiteral("Belirsiz: %1 aday, seçiniz").arg(adaylar.size());
        return -1;
    }

    void gonder(data::ClientDataSet &liste, int satir, double miktar, HizliSiparis::GrupSonucu &r)
    {
        try {
            // The cart is read on the first add of the run. It is read again only when this part's
            // line changed earlier in the run, such as when two groups resolve to the same stock
            // number. A fresh read makes every earlier change current, so the set is emptied.
            if (!m_sepet.okundu || m_sepet.degisenler.contains(r.stokno)) {
                PaketiYukle(m_sepet.sepet, m_p.SepetVer2(m_is.bilgi.CARINO), m_kodSayfasi);
                m_sepet.okundu = true;
                m_sepet.degisenler.clear();
            }
            liste.MoveTo(satir);
            const katalog::SepeteKoyma k =
                katalog::SepeteKoyCagrisi(m_p, m_is.bilgi, m_sepet.sepet, liste, r.stokno, miktar);
            const int yanit = k.cevap;
            // A part the cart held: its line got the quantity, at the line's price.
            const QString ek = k.artirildi ? QStringLiteral("sepetteki miktar ") + sayiYazisi(k.onceki)
                                                 + QStringLiteral(" → ") + sayiYazisi(k.yeni)
                                           : QString();
            // The part is marked changed whatever the answer, so a later group for the same part
            // reads the cart again first.
            m_sepet.degisenler.insert(r.stokno);
            if (yanit == 1) {
                r.sonuc = Sonuc::Eklendi;
                r.aciklama = ek.isEmpty() ? SonucAdi(r.sonuc) : QStringLiteral("Eklendi (") + ek + QStringLiteral(")");
            } else {
                r.sonuc = Sonuc::Reddedildi;
                r.aciklama = QStringLiteral("Sunucu kabul etmedi (yanıt %1)").arg(yanit);
            }
        } catch (const std::exception &e) {
            // The part is marked changed even on an exception, because the cart may have been
            // altered before the call failed.
            m_sepet.degisenler.insert(r.stokno);
            if (baglantiHatasi(e)) {
                // The server may or may not have taken it: never reported as added.
                m_is.koptu = true;
                r.sonuc = Sonuc::Baglanti;
                r.aciklama = QStringLiteral("Bağlantı koptu, sepeti kontrol ediniz");
                return;
            }
            r.sonuc = Sonuc::Reddedildi;
            r.aciklama = QStringLiteral("Sunucu kabul etmedi: ") + QString::fromUtf8(e.what());
        }
    }

    TServerMethods1Client &m_p;
    HizliSiparis::Is &m_is;
    dsnap::CodePage m_kodSayfasi;
    SepetDurumu m_sepet;
};

QString satirNolari(const QList<int> &nolar)
{
    QStringList l;
    for (const int n : nolar)
        l << QString::number(n);
    return l.join(QStringLiteral(", "));
}

} // namespace

HizliSiparis::HizliSiparis(TSQLConnection &bagc_, const TSonucBilgisi &sbilgi_, QObject *parent)
    : QObject(parent), bagc(bagc_), sbilgi(sbilgi_)
{
}

HizliSiparis::~HizliSiparis()
{
    // A running worker finishes its line and drops its results.
    if (m_is)
        m_is->iptal = true;
}

void HizliSiparis::setListe(const QList<ListeSatiri> &liste)
{
    QList<Girdi> g;
    g.reserve(liste.size());
    for (const ListeSatiri &s : liste)
        g.append(GirdiYap(s));
    setGirdiler(g);
}

void HizliSiparis::setGirdiler(const QList<Girdi> &girdiler)
{
    // The lines cannot be replaced during a run, because the worker's results are written back by
    // group and line index.
    if (m_is)
        return;
    m_satirlar.clear();
    m_gruplar.clear();
    QHash<QString, int> anahtarlar;
    for (const Girdi &g : girdiler) {
        Satir s;
        s.girdi = g;
        const int no = int(m_satirlar.size());
        if (!g.miktarGecerli) {
            s.sonuc = Sonuc::MiktarGecersiz;
            s.aciklama = SonucAdi(s.sonuc);
        } else {
            // Reorder lines merge on "#" plus the stock number; other lines merge on the folded
            // code. For example, two lines with stock number 42 share the key "#42" and one group,
            // and their quantities are summed.
            const QString anahtar = g.stokno > 0 ? QStringLiteral("#%1").arg(g.stokno) : katalog::KoduSadelestir(g.kod);
            // A code that folds to an empty string gets no group, so the line is never sent.
            if (anahtar.isEmpty()) {
                s.sonuc = Sonuc::Bulunamadi;
                s.aciklama = QStringLiteral("Kod yok");
            } else {
                auto it = anahtarlar.constFind(anahtar);
                if (it == anahtarlar.cend()) {
                    Grup gr;
                    gr.kod = g.kod;
                    gr.yedekKod = g.yedekKod;
                    gr.stokno = g.stokno;
                    it = anahtarlar.insert(anahtar, int(m_gruplar.size()));
                    m_gruplar.append(gr);
                }
                // The group keeps the first line's kod and yedekKod. Each later line only adds its
                // quantity and its index.
                Grup &gr = m_gruplar[*it];
                gr.miktar += g.miktar;
                gr.satirlar.append(no);
                s.grup = *it;
                s.aciklama = SonucAdi(Sonuc::Bekliyor);
            }
        }
        m_satirlar.append(s);
    }
}

bool HizliSiparis::bekleyenVar() const
{
    // Cancelled lines count as pending because baslat sends them again.
    for (const Satir &s : m_satirlar)
        if (s.grup >= 0 && (s.sonuc == Sonuc::Bekliyor || s.sonuc == Sonuc::IptalEdildi))
            return true;
    return false;
}

int HizliSiparis::sayi(Sonuc s) const
{
    int n = 0;
    for (const Satir &x : m_satirlar)
        n += x.sonuc == s ? 1 : 0;
    return n;
}

QList<HataliSatir> HizliSiparis::hatalilar() const
{
    QList<HataliSatir> l;
    for (const Satir &s : m_satirlar)
        if (s.hatali())
            l.append({s.girdi.satirNo, s.girdi.kod, s.girdi.miktarYazisi, s.aciklama});
    return l;
}

bool HizliSiparis::baslat()
{
    if (m_is)
        return false;
    QList<int> sira;
    for (int i = 0; i < m_gruplar.size(); ++i) {
        // A group's state is read from its first line only, because grupBitti and calistir give
        // every line of a group the same outcome. Groups already decided, Belirsiz included, are
        // skipped.
        const Satir &ilk = m_satirlar[m_gruplar[i].satirlar.first()];
        if (ilk.sonuc == Sonuc::Bekliyor || ilk.sonuc == Sonuc::IptalEdildi)
            sira.append(i);
    }
    if (sira.isEmpty())
        return false;
    calistir(sira, 0);
    return true;
}

bool HizliSiparis::adayiSec(int satir, int stokno)
{
    // A Belirsiz line always has a group, because that outcome is only written by grupBitti to the
    // lines of a sent group.
    if (m_is || satir < 0 || satir >= m_satirlar.size() || m_satirlar[satir].sonuc != Sonuc::Belirsiz
        || stokno <= 0)
        return false;
    // Only this line's group is sent again, with the chosen stock number overriding the matching.
    calistir({m_satirlar[satir].grup}, stokno);
    return true;
}

void HizliSiparis::iptal()
{
    if (m_is)
        m_is->iptal = true;
}

void HizliSiparis::calistir(const QList<int> &grupSirasi, int istenenStokno)
{
    auto is = std::make_shared<Is>();
    is->klon = bagc.Clone(); // on the main thread, before the work starts
    // The worker gets its own copy of the account info, because sbilgi may be read only on the
    // main thread.
    is->bilgi.Kopyala(sbilgi);
    is->istenenStokno = istenenStokno;
    is->numaralar = grupSirasi;
    // The counters restart with each run, so a candidate choice shows progress over its own
    // group's lines only.
    m_toplam = 0;
    m_islenen = 0;
    m_eklenen = 0;
    for (const int g : grupSirasi) {
        is->gruplar.append(m_gruplar[g]);
        m_toplam += int(m_gruplar[g].satirlar.size());
        for (const int s : m_gruplar[g].satirlar) {
            m_satirlar[s].sonuc = Sonuc::Bekliyor;
            m_satirlar[s].aciklama = SonucAdi(Sonuc::Bekliyor);
            Q_EMIT satirDegisti(s);
        }
    }
    // The posted callbacks compare against m_is. Once a run ends and another starts, late results
    // of the older worker no longer match and are dropped.
    m_is = is;
    Q_EMIT ilerledi(0, m_toplam);
    // The QPointer lets posted callbacks see whether this object was destroyed before they ran.
    const QPointer<HizliSiparis> hedef(this);
    Async([is, hedef] {
        // Anything unexpected ends the run: the lines not sent say so, the error is shown.
        struct Durdurucu {
            HizliSiparis::Is &is;
            bool bitti = false;
            // If an exception leaves the lambda before bitti is set, koptu is raised here. isBitti
            // then reports the unsent lines as a broken connection.
            ~Durdurucu()
            {
                if (!bitti)
                    is.koptu = true;
            }
        } durdurucu{*is};
        const bool acildi = UzakCagri(*is->klon, Acilis::Sessiz, [&](TServerMethods1Client &p) {
            Gonderici gonderici(p, *is, is->klon->KodSayfasi);
            // Cancel and the connection break are checked only between groups, so a group whose
            // sending has begun is finished first.
            for (int i = 0; i < is->gruplar.size() && !is->iptal && !is->koptu; ++i) {
                const GrupSonucu r = gonderici.isle(is->gruplar[i]);
                const int no = is->numaralar[i];
                // Each result is copied into a call queued on the application object's thread. It
                // is applied only while this object exists and still runs the same Is.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [hedef, is, no, r] {
                        if (hedef && hedef->m_is == is)
                            hedef->grupBitti(no, r);
                    },
                    Qt::QueuedConnection);
            }
        });
        durdurucu.bitti = true;
        // A false from UzakCagri sets acilamadi, which isBitti reports ahead of koptu.
        if (!acildi)
            is->acilamadi = true;
    })->Await([hedef, is] {
        // isBitti runs only for the run that is still current, and only after the worker has
        // returned.
        if (hedef && hedef->m_is == is)
            hedef->isBitti();
    });
}

void HizliSiparis::grupBitti(int grup, const GrupSonucu &r)
{
    const Grup &g = m_gruplar[grup];
    for (const int s : g.satirlar) {
        Satir &x = m_satirlar[s];
        x.sonuc = r.sonuc;
        x.aciklama = r.aciklama;
        x.stokno = r.stokno;
        x.stokAdi = r.stokAdi;
        x.bulunanKod = r.kod;
        x.fiyat = r.fiyat;
        x.netFiyat = r.netFiyat;
        x.adaylar = r.adaylar;
        if (r.sonuc == Sonuc::Eklendi && g.satirlar.size() > 1) {
            QList<int> digerleri;
            for (const int d : g.satirlar)
                if (d != s)
                    digerleri.append(m_satirlar[d].girdi.satirNo);
            x.aciklama += QStringLiteral(" (satır ") + satirNolari(digerleri) + QStringLiteral(" ile birleştirildi)");
        }
        // m_eklenen counts lines, not groups, so an added group of two lines adds 2.
        if (r.sonuc == Sonuc::Eklendi)
            ++m_eklenen;
        Q_EMIT satirDegisti(s);
    }
    // Progress is counted in lines, matching the m_toplam that calistir summed.
    m_islenen += int(g.satirlar.size());
    Q_EMIT ilerledi(m_islenen, m_toplam);
}

void HizliSiparis::isBitti()
{
    // m_is is cleared first, so calisiyor is false and baslat can run again by the time bitti is
    // emitted.
    const std::shared_ptr<Is> is = m_is;
    m_is.reset();
    // Whatever was not sent ends with why.
    for (const int g : is->numaralar)
        for (const int s : m_gruplar[g].satirlar) {
            Satir &x = m_satirlar[s];
            if (x.sonuc != Sonuc::Bekliyor)
                continue;
            // Only lines still Bekliyor are changed. A failed open takes precedence over a broken
            // connection; with neither flag set, the run was cancelled.
            if (is->acilamadi) {
                x.sonuc = Sonuc::Baglanti;
                x.aciklama = QStringLiteral("Bağlantı kurulamadı, satır gönderilmedi");
            } else if (is->koptu) {
                x.sonuc = Sonuc::Baglanti;
                x.aciklama = QStringLiteral("Bağlantı koptu, satır gönderilmedi");
            } else {
                x.sonuc = Sonuc::IptalEdildi;
                x.aciklama = SonucAdi(x.sonuc);
            }
            Q_EMIT satirDegisti(s);
        }
    Q_EMIT ilerledi(m_toplam, m_toplam);
    Q_EMIT bitti(m_eklenen);
}

} // namespace siparis
