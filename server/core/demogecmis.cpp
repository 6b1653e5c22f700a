/*
 * Writes a customer account's year of history: opening balance, orders and their lines, invoices
 * for what was delivered, returns, collections, payouts and virtual POS receipts. The private Ic
 * holds the prepared statements, the catalogue loaded once in stokno order, a document counter
 * that runs on across all accounts, and per-account state that hesabaGec resets. planli follows
 * the fixed demoSiparisleri plan and a fixed monthly collection schedule; rastgele draws dates,
 * states and amounts from the caller's dice. Collections are sized from the movements already
 * written for the account, so each account's orders and invoices are written before the payments
 * that follow them.
 */
#include "demogecmis.h"

#include "ortak.h"
#include "pricing.h"
#include "turkish.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace server::demo {

namespace {

// A catalogue row as the history needs it; fiyat is the stock's fiyat1.
struct Parca {
    int stokno = 0;
    QString kod, adi;
    double fiyat = 0;
    double kdv = 0;
};

// An order line before it is written: ordered, delivered and still open.
struct Kalem {
    // Points into Ic::parcalar, which is filled only in the constructor, so these pointers stay
    // valid for the writer's lifetime.
    const Parca *parca = nullptr;
    double miktar = 0;
    double teslim = 0;
    double kalan = 0;
    // The price charged on the line. It may differ from parca->fiyat, which is written alongside
    // it as ilkfiyat.
    double fiyat = 0;
};

// A movement already written, for sizing the collections after it.
struct Hareket {
    // Used by vadesiGelen and the closing payment to size collections from what the account has
    // been charged and paid so far.
    QDateTime tarih;
    double borc = 0;
    double alacak = 0;
};

enum class Cins { Nakit, Havale, Cek, SanalPos, KrediKarti };

// A shop orders cheap parts by the box and dear ones by the piece.
double adetSec(Zar &z, double fiyat)
{
    // aralik is inclusive at both ends, as its index use elsewhere shows. Example: a part at 99
    // gets one of 4, 5, 6, 10, 12 or 20, with 10 twice as likely. At 150-599 it gets 2-8, at
    // 600-1999 it gets 1-4, and from 2000 up it gets 1-2.
    if (fiyat < 150)
        return z.sec(std::vector<double>{4, 5, 6, 10, 10, 12, 20});
    if (fiyat < 600)
        return z.aralik(2, 8);
    if (fiyat < 2000)
        return z.aralik(1, 4);
    return z.aralik(1, 2);
}

QString yazi(const QDateTime &t) { return t.toString(Qt::ISODate); }

// Delivered and open quantities by the order's state; with kismi one line of a shipped order
// waits for stock (partly delivered), and a partly prepared order has its first line partly
// and its second fully delivered.
void teslimEt(std::vector<Kalem> &k, int durum, bool kismi)
{
    // Lines not reached by a case keep the teslim they came with, which is 0 from kalemler. For
    // ParcaliHazirlandi, lines from index 2 on therefore stay fully open.
    for (size_t i = 0; i < k.size(); ++i) {
        Kalem &s = k[i];
        switch (durum) {
        case Tamamlandi: s.teslim = s.miktar; break;
        case SevkEdildi:
            // Example: a last line of 5 is shipped as 2 and leaves 3 open. A line of 1 is raised
            // to 2, so the order line and its invoice change too.
            if (kismi && i + 1 == k.size()) {
                s.miktar = std::max(s.miktar, 2.0);
                s.teslim = std::floor(s.miktar / 2);
            } else {
                s.teslim = s.miktar;
            }
            break;
        case ParcaliHazirlandi:
            if (i == 0) {
                s.miktar = std::max(s.miktar, 2.0);
                s.teslim = std::floor(s.miktar / 2);
            } else if (i == 1) {
                s.teslim = s.miktar;
            }
            break;
        default: s.teslim = 0; break;
        }
        // Cancelled and completed lines have nothing open; every other state leaves ordered minus
        // delivered.
        s.kalan = durum == Iptal || durum == Tamamlandi ? 0 : s.miktar - s.teslim;
    }
}

// DEMO's orders, oldest first: days before today, state, line count, delivery type (0 pick-up,
// 1 cargo, 2 our van), who gave it (the representative or the customer), the customer's note,
// ours, and the representative's.
struct SiparisPlani {
    // Days before today; 0 is today.
    int gun;
    int durum;
    int satir;
    int teslim;
    bool temsilci;
    const char *musteriNotu;
    const char *bizimNot;
    const char *saticiNotu;
};

const std::vector<SiparisPlani> &demoSiparisleri()
{
    // Returns are tied to positions in this list: the 5th entry (281 days) and the 10th (168 days)
    // are both completed orders, with 3 and 5 lines. ParcaliHazirlandi needs at least two lines,
    // and the planned entry has five.
    static const std::vector<SiparisPlani> list = {
        {352, Tamamlandi, 4, 1, false, "Faturayı şirket adına kesiniz.", "Siparişiniz kargoya verildi.", ""},
        {331, Tamamlandi, 3, 2, false, "", "Siparişiniz teslim edildi.", ""},
        {309, Tamamlandi, 5, 2, true, "Telefonla alındı, müşteri acil istiyor.", "Aynı gün sevk edildi.",
         "Ek iskonto sözü verildi, fatura kontrol edilsin."},
        {296, Iptal, 2, 1, false, "Yanlış model seçmişiz, lütfen iptal edin.", "Talebiniz üzerine iptal edildi.", ""},
        {281, Tamamlandi, 3, 2, false, "Öğleden önce teslim edilirse sevinirim.", "Servis aracıyla teslim edildi.", ""},
        {258, Tamamlandi, 6, 1, false, "Bayram öncesi stok için.", "Siparişiniz eksiksiz hazırlandı ve gönderildi.",
         "Yıllık ciro hedefine yakın, kampanyaları hatırlatınız."},
        {236, Tamamlandi, 2, 0, false, "", "Teslim edildi.", ""},
        {214, Tamamlandi, 4, 1, false, "Balatalar ön ve arka takım olarak gelsin.", "Ürünler takım halinde paketlendi.", ""},
        {190, Tamamlandi, 3, 2, true, "Ziyarette alındı.", "Sevk edildi.", "Vade 60 gün konuşuldu."},
        {168, Tamamlandi, 5, 1, false, "Acil lütfen.", "Kargo takip no: 7120448123", ""},
        {146, Iptal, 3, 1, false, "", "Ürünler tedarik edilemediği için iptal edildi; muadiller için temsilcinizi arayınız.",
         "Muadil marka teklif edilecek."},
        {127, Tamamlandi, 4, 1, false, "Kargo ile gönderiniz.", "Kargoya verildi.", ""},
        {110, SevkEdildi, 4, 1, false, "Eksik ürün olursa sonra gönderin.",
         "Stokta olanlar gönderildi, 1 kalem tedarik sürecinde.", "Eksik kalem gelince öncelikli gönderilecek."},
        {93, Tamamlandi, 3, 0, false, "", "Teslim edildi.", ""},
        {71, SevkEdildi, 5, 1, true, "Telefonla alındı.", "Mevcut ürünler sevk edildi, kalanlar yolda.",
         "Müşteri kalan kalemleri bekliyor, gelince haber verilsin."},
        {52, Tamamlandi, 4, 2, false, "Faturayı şirket adına kesiniz.", "Teslim edildi.", ""},
        {36, SevkEdildi, 3, 1, false, "Amortisörler çift olarak gelsin.", "Kısmi sevkiyat yapıldı.", ""},
        {22, ParcaliHazirlandi, 5, 1, false, "Mümkünse hepsi birlikte gönderilsin.",
         "Bir kısmı gönderildi, kalan kalemler depoya gelince hazırlanacak.",
         "Müşteri vadeli çalışıyor, hatırlatınız. Özel fiyat uygulandı."},
        {13, Hazirlandi, 3, 2, false, "Servis aracına yüklenebilir.", "Siparişiniz hazırlandı, yarın sevk edilecek.", ""},
        {8, Goruldu, 4, 1, false, "Fiyat teyidi rica ederim.", "Siparişiniz görüldü, stok kontrolü yapılıyor.", ""},
        {4, Onaylandi, 2, 0, false, "", "Siparişiniz onaylandı.", ""},
        {1, Alindi, 3, 1, false, "Acil lütfen.", "", ""},
        {0, Alindi, 2, 0, false, "", "", ""},
    };
    return list;
}

} // namespace

struct GecmisYazici::Ic {
    Ic(QSqlDatabase &db, GecmisOrtami o)
        : d(db), ortam(std::move(o)),
          siparis(d, QStringLiteral("INSERT INTO siparisler (carino, tarih, teslimid, kargoid, kargofirma, aciklama,"
                                    " bizimmesaj, saticinotu, verenid, durum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                    " RETURNING idno")),
          satir(d, QStringLiteral("INSERT INTO siparis_satirlari (idno, sepetsirano, stokno, barkod, stokadi, miktar,"
                                  " teslimedilen, kalan, kdv, fiyat, ilkfiyat, isk1, isk2, k, verenid)"
                                  " VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")),
          hareket(d, QStringLiteral("INSERT INTO cari_hareketler (carino, tarih, turadi, evrakno, borc, alacak,"
                                    " aciklama, vade, saticino, siparisidno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                    " RETURNING idno")),
          faturaSatiri(d, QStringLiteral("INSERT INTO fatura_satirlari (idno, stokno, miktar, fiyat, isk1, isk2, kdv,"
                                         " masraf, aciklama) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '')")),
          tahsilat(d, QStringLiteral("INSERT INTO tahsilat_satirlari (idno, tarih, turu, cins, vade, tutar, aciklama,"
                                     " evrakno, ref, saat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          sanalpos(d, QStringLiteral("INSERT INTO sanalpos (idno, tarih, kartsahibi, kartno, banka, taksit, tutar,"
                                     " onaykodu) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))
    {
        // Loaded in stokno order so z.sec over it repeats for the same catalogue.
        QSqlQuery q = run(d, QStringLiteral("SELECT stokno, kod, adi, fiyat1, kdv FROM stoklar ORDER BY stokno"));
        while (q.next())
            parcalar.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toDouble(), q.value(4).toDouble()});
        // Map keys come out in ascending id order. siparisYaz treats the first two as the cargo
        // types for shipped deliveries.
        for (const auto &e : ortam.kargoFirmalari)
            kargoTurleri.push_back(e.first);
    }

    QSqlDatabase &d;
    GecmisOrtami ortam;
    Hazir siparis, satir, hareket, faturaSatiri, tahsilat, sanalpos;
    std::vector<Parca> parcalar;
    std::vector<int> kargoTurleri;
    // One counter numbers every invoice, return and collection, in all accounts, in the order they
    // are written. The first number is 1001, e.g. "KLV001001".
    int evrak = 1000;
    // Lets planli cite the return invoice it has just written in the cash refund's note.
    QString sonEvrak; // the number of the last invoice written

    // The account being written.
    Hesap hesap;
    double isk1 = 0, isk2 = 0;
    int vade = 30;
    QString yetkili;
    std::vector<Hareket> hareketler;

    // The history covers 365 days back from today. The opening balance and collection schedules
    // start here.
    QDate baslangic() const { return ortam.bugun.addDays(-365); }

    // Clearing hareketler keeps vadesiGelen and the closing payment to this account's movements
    // alone. The account's discounts, term and contact are read once per account.
    void hesabaGec(const Hesap &h)
    {
        hesap = h;
        hareketler.clear();
        QSqlQuery q = run(d, QStringLiteral("SELECT isk1, isk2, vade, yetkili FROM cariler WHERE carino = ?"),
                          {h.carino});
        q.next();
        isk1 = q.value(0).toDouble();
        isk2 = q.value(1).toDouble();
        vade = q.value(2).toInt();
        yetkili = q.value(3).toString();
    }

    // n different parts, each in a quantity a shop orders; parts dearer than enCok only
    // while the catalogue has no others.
    std::vector<Kalem> kalemler(Zar &z, int n, double enCok = 1e9)
    {
        std::vector<Kalem> out;
        // Capping n at the catalogue size lets the loop end, since every line needs a distinct
        // part. An empty catalogue gives no lines.
        n = std::min(n, int(parcalar.size()));
        for (int deneme = 0; int(out.size()) < n; ++deneme) {
            const Parca &p = z.sec(parcalar);
            if (std::any_of(out.begin(), out.end(), [&](const Kalem &k) { return k.parca == &p; }) ||
                (p.fiyat > enCok && deneme < 1000))
                continue;
            out.push_back({&p, adetSec(z, p.fiyat), 0, 0, p.fiyat});
        }
        return out;
    }

    // The movement is kept in memory before it is inserted, so later collections see it. gun is
    // the term in days written as vade.
    int hareketYaz(const QDateTime &t, const QString &tur, const QString &no, double borc, double alacak,
                 const QString &aciklama, int gun, int siparisIdno)
    {
        hareketler.push_back({t, borc, alacak});
        return hareket.id({hesap.carino, yazi(t), tur, no, borc, alacak, aciklama, gun, hesap.saticino, siparisIdno});
    }

    // teslim: the delivery type's place in the list, -1 for any; shipping by cargo goes with
    // the first two cargo types (contracted, paid by the receiver).
    int siparisYaz(Zar &z, const QDateTime &t, int durum, int teslim, int veren, const QString &musteriNotu,
                   const QString &bizimNot, const QString &saticiNotu, const std::vector<Kalem> &k)
    {
        // rastgele passes -1, which draws a random delivery type.
        if (teslim < 0 || teslim >= int(ortam.teslimTurleri.size()))
            teslim = z.aralik(0, int(ortam.teslimTurleri.size()) - 1);
        // Cargo delivery (index 1) picks one of the first two cargo type ids; any other delivery
        // may take any type. The firm is then drawn from that type's firms.
        const int kargo = teslim == 1 && kargoTurleri.size() > 1 ? kargoTurleri[size_t(z.aralik(0, 1))]
                                                                   : z.sec(kargoTurleri);
        const int idno = siparis.id({hesap.carino, yazi(t), ortam.teslimTurleri[size_t(teslim)], kargo,
                                     z.sec(ortam.kargoFirmalari.at(kargo)), musteriNotu, bizimNot, saticiNotu, veren,
                                     durum});
        // sepetsirano and k are fixed at 0, and the account's discounts are copied onto every
        // line.
        for (const Kalem &s : k)
            satir.calistir({idno, s.parca->stokno, s.parca->kod, s.parca->adi, s.miktar, s.teslim, s.kalan,
                            s.parca->kdv, s.fiyat, s.parca->fiyat, isk1, isk2, veren});
        return idno;
    }

    // An invoice of the lines' miktar: a sale (debit) or, with iade, a return (credit).
    double faturaYaz(const QDateTime &t, bool iade, const std::vector<Kalem> &k, int siparisIdno,
                     const QString &aciklama)
    {
        // The total includes VAT after the account's two discounts. A sale is a debit with the
        // account's term; a return is a credit with term 0.
        std::vector<FaturaSatiri> satirlar;
        for (const Kalem &s : k)
            satirlar.push_back({s.miktar, s.fiyat, isk1, isk2, s.parca->kdv, 0});
        const double toplam = faturaToplami(satirlar).kdvDahil;
        const QString no = QStringLiteral("%1%2").arg(iade ? QStringLiteral("IAD") : QStringLiteral("KLV"))
                               .arg(++evrak, 6, 10, QLatin1Char('0'));
        sonEvrak = no;
        const int hid = hareketYaz(t, iade ? QStringLiteral("İade Faturası") : QStringLiteral("Satış Faturası"), no,
                                 iade ? 0.0 : toplam, iade ? toplam : 0.0, aciklama, iade ? 0 : vade, siparisIdno);
        for (const Kalem &s : k)
            faturaSatiri.calistir({hid, s.parca->stokno, s.miktar, s.fiyat, isk1, isk2, s.parca->kdv});
        return toplam;
    }

    // The invoice of what an order delivered, when it delivered anything.
    void teslimFaturasi(const QDateTime &t, const std::vector<Kalem> &k, int idno)
    {
        std::vector<Kalem> teslim;
        // The lines are taken by value, so setting miktar to the delivered amount leaves the
        // order's lines unchanged. Example: a shipped line of 5 with 2 delivered is invoiced for
        // 2.
        for (Kalem s : k)
            if (s.teslim > 0) {
                s.miktar = s.teslim;
                teslim.push_back(s);
            }
        // Orders that delivered nothing, such as received, cancelled or merely seen ones, get no
        // invoice.
        if (!teslim.empty())
            faturaYaz(t, false, teslim, idno, QStringLiteral("%1 nolu sipariş").arg(idno));
    }

    // A collection, or with tediye a payment back to the customer; card payments through the
    // virtual POS also get their receipt record.
    void tahsilatYaz(Zar &z, const QDateTime &t, bool tediye, Cins cins, double tutar, QString aciklama = {})
    {
        // Shares the counter with invoices, so numbers never repeat between a TH/TD and a KLV/IAD
        // document.
        const QString no = QStringLiteral("%1%2").arg(tediye ? QStringLiteral("TD") : QStringLiteral("TH"))
                               .arg(++evrak, 6, 10, QLatin1Char('0'));
        QDate vadeGunu = t.date();
        QString cinsAdi, ref, satirNotu, hareketNotu;
        switch (cins) {
        case Cins::Nakit:
            cinsAdi = QStringLiteral("Nakit");
            ref = QStringLiteral("Makbuz %1").arg(z.aralik(10000, 99999));
            satirNotu = QStringLiteral("Elden tahsilat");
            hareketNotu = QStringLiteral("Nakit tahsilat");
            break;
        case Cins::Havale:
            cinsAdi = QStringLiteral("Havale/EFT");
            ref = QStringLiteral("EFT-%1").arg(z.aralik(10000000, 99999999));
            satirNotu = QStringLiteral("Banka havalesi");
            hareketNotu = QStringLiteral("Havale/EFT ile tahsilat");
            break;
        case Cins::Cek:
            cinsAdi = QStringLiteral("Çek");
            // Only a cheque moves the due date, to 60, 75 or 90 days after the payment; every
            // other kind is due the same day.
            vadeGunu = t.date().addDays(z.sec(std::vector<int>{60, 75, 90}));
            ref = QStringLiteral("Çek No %1 - %2").arg(z.aralik(1000000, 9999999)).arg(z.sec(std::vector<QString>{
                      QStringLiteral("Ziraat Bankası"), QStringLiteral("Halkbank"), QStringLiteral("Vakıfbank")}));
            satirNotu = QStringLiteral("Müşteri çeki, vadesi %1").arg(vadeGunu.toString(QStringLiteral("dd.MM.yyyy")));
            hareketNotu = QStringLiteral("Çek tahsilatı, vade %1").arg(vadeGunu.toString(QStringLiteral("dd.MM.yyyy")));
            break;
        case Cins::SanalPos:
            cinsAdi = QStringLiteral("Kredi Kartı");
            ref = QStringLiteral("SP%1").arg(z.aralik(100000000, 999999999));
            satirNotu = QStringLiteral("Sanal pos ödemesi");
            hareketNotu = QStringLiteral("Sanal pos tahsilatı");
            break;
        case Cins::KrediKarti:
            cinsAdi = QStringLiteral("Kredi Kartı");
            ref = QStringLiteral("POS slip %1").arg(z.aralik(1000, 9999));
            satirNotu = QStringLiteral("Mağaza POS cihazı ile");
            hareketNotu = QStringLiteral("Kredi kartı tahsilatı (mağaza POS)");
            break;
        }
        if (aciklama.isEmpty())
            aciklama = hareketNotu;
        const QString tur = tediye ? QStringLiteral("Tediye") : QStringLiteral("Tahsilat");
        // A payout raises what the customer owes (debit); a collection lowers it (credit). Neither
        // has a term.
        const int hid = hareketYaz(t, tur, no, tediye ? tutar : 0.0, tediye ? 0.0 : tutar, aciklama, 0, 0);
        tahsilat.calistir({hid, t.date().toString(Qt::ISODate), tur, cinsAdi, vadeGunu.toString(Qt::ISODate), tutar,
                           tediye ? aciklama : satirNotu, no, ref, t.time().toString(QStringLiteral("HH:mm"))});
        // Only virtual POS collections get a receipt. The card holder is the account's contact
        // passed through turkceBuyuk, and the card shows a drawn prefix, stars and four drawn
        // digits. One installment is twice as likely as 3 or 6.
        if (cins == Cins::SanalPos && !tediye)
            sanalpos.calistir({hid, yazi(t), turkceBuyuk(yetkili),
                               QStringLiteral("%1 **** **** %2")
                                   .arg(z.sec(std::vector<QString>{QStringLiteral("5400"), QStringLiteral("4543"),
                                                                   QStringLiteral("5528")}))
                                   .arg(z.aralik(1000, 9999)),
                               z.sec(std::vector<QString>{QStringLiteral("Ziraat"), QStringLiteral("Halkbank"),
                                                          QStringLiteral("Vakıfbank"), QStringLiteral("İş Bankası")}),
                               z.sec(std::vector<int>{1, 1, 3, 6}), tutar,
                               QStringLiteral("%1").arg(z.aralik(100000, 999999))});
    }

    // What is due on t: the debits at least gecikme days old, less every credit before t.
    double vadesiGelen(const QDateTime &t, int gecikme) const
    {
        // Example: a debit of 1000 on day 0 and a credit of 300 on day 5. At day 25 with gecikme
        // 20, the debit counts because it is on or before day 5, and the credit counts, giving
        // 700. A credit dated exactly t is left out.
        double borc = 0, alacak = 0;
        for (const Hareket &h : hareketler) {
            if (h.tarih <= t.addDays(-gecikme))
                borc += h.borc;
            if (h.tarih < t)
                alacak += h.alacak;
        }
        return borc - alacak;
    }

    // A collection of a share of what is due, in whole fifties; none when little is due.
    double odeme(Zar &z, const QDateTime &t, double enAzOran)
    {
        // Takes a share between enAzOran and all of what has been due for 20 days, assuming oran
        // lies between 0 and 1. The result is floored to a multiple of 50. Example: 10,000 due,
        // enAzOran 0.85 and oran 0.5 give 0.925, so 9250. Amounts under 500, including negative
        // ones, give no collection.
        const double tutar = std::floor(vadesiGelen(t, 20) * (enAzOran + (1 - enAzOran) * z.oran()) / 50) * 50;
        return tutar >= 500 ? tutar : 0;
    }

    void devir(double tutar)
    {
        // A zero or negative balance writes no opening movement. Otherwise it is dated the first
        // day at 08:00 and numbered DVR<carino>.
        if (tutar > 0)
            hareketYaz(QDateTime(baslangic(), QTime(8, 0)), QStringLiteral("Devir"),
                     QStringLiteral("DVR%1").arg(hesap.carino), tutar, 0.0, QStringLiteral("Önceki dönemden devir"),
                     0, 0);
    }
};

GecmisYazici::GecmisYazici(QSqlDatabase &d, GecmisOrtami ortam) : m(std::make_unique<Ic>(d, std::move(ortam))) {}

// Defined here, where Ic is complete, as unique_ptr needs to destroy it.
GecmisYazici::~GecmisYazici() = default;

void GecmisYazici::planli(Zar &z, const Hesap &h)
{
    Ic &g = *m;
    g.hesabaGec(h);
    const QDate bugun = g.ortam.bugun;
    // DEMO always opens the year owing the same amount.
    g.devir(18450.0);
    int sira = 0;
    for (const SiparisPlani &p : demoSiparisleri()) {
        ++sira;
        const QDate gun = bugun.addDays(-p.gun);
        const QDateTime t(gun, QTime(z.aralik(8, 17), z.aralik(0, 59)));
        // Caps parts at 5000 while cheaper ones remain, keeping DEMO's orders modest.
        std::vector<Kalem> k = g.kalemler(z, p.satir, 5000);
        // One line of the partly prepared order got a special price from the manager.
        if (p.durum == ParcaliHazirlandi)
            k[0].fiyat = fiyatYuvarla(k[0].parca->fiyat * 0.92);
        // kismi is always true here, so each planned shipped order leaves its last line half open.
        teslimEt(k, p.durum, true);
        // Planned representative orders fall back to the customer's own login when the
        // representative has none.
        const int veren = p.temsilci && h.temsilciKullanici ? h.temsilciKullanici : h.kullanici;
        const int idno = g.siparisYaz(z, t, p.durum, p.teslim, veren, QString::fromUtf8(p.musteriNotu),
                                      QString::fromUtf8(p.bizimNot), QString::fromUtf8(p.saticiNotu), k);
        // Delivered the next day; a partly prepared order sent its first part after five days.
        const QDate fgun = std::min(bugun, gun.addDays(p.durum == ParcaliHazirlandi ? 5 : 1));
        g.teslimFaturasi(QDateTime(fgun, QTime(z.aralik(15, 18), z.aralik(0, 59))), k, idno);
        // Two returns: a faulty part paid back in cash, a wrong part set against the balance.
        if (sira == 5 || sira == 10) {
            Kalem iade = k[sira == 5 ? 0 : 1];
            iade.miktar = iade.miktar >= 4 ? 2 : 1;
            const QDateTime it(gun.addDays(sira == 5 ? 18 : 9), QTime(10, 30));
            const double tutar = g.faturaYaz(it, true, {iade}, idno,
                                             QStringLiteral("%1 nolu siparişten %2").arg(idno)
                                                 .arg(sira == 5 ? QStringLiteral("hatalı ürün iadesi")
                                                                : QStringLiteral("yanlış parça iadesi")));
            if (sira == 5)
                g.tahsilatYaz(z, it.addDays(3), true, Cins::Nakit, tutar,
                              QStringLiteral("İade faturası %1 bedeli nakit ödendi").arg(g.sonEvrak));
        }
    }

    // Monthly collections in every way the customer pays; one card payment went through twice
    // and was paid back.
    const std::vector<Cins> cinsler = {Cins::Havale, Cins::Nakit,      Cins::SanalPos, Cins::Cek,
                                       Cins::Havale, Cins::SanalPos,   Cins::Nakit,    Cins::KrediKarti,
                                       Cins::Cek,    Cins::Havale,     Cins::SanalPos, Cins::Havale};
    // One collection a month, on day 24 + 30·i plus 0-5 days of the year, stopping at today.
    // Example: i = 11 lands on days 354-359. A month where little is due is skipped.
    for (size_t i = 0; i < cinsler.size(); ++i) {
        const QDate gun = g.baslangic().addDays(24 + 30 * int(i) + z.aralik(0, 5));
        if (gun >= bugun)
            break;
        const QDateTime t(gun, QTime(z.aralik(10, 16), z.aralik(0, 59)));
        const double tutar = g.odeme(z, t, 0.85);
        if (tutar <= 0)
            continue;
        g.tahsilatYaz(z, t, false, cinsler[i], tutar);
        // The sixth collection, a virtual POS one, is written again 7 minutes later and paid back
        // by transfer two days after. This is skipped along with that month if nothing was due.
        if (i == 5) {
            g.tahsilatYaz(z, t.addSecs(7 * 60), false, Cins::SanalPos, tutar,
                          QStringLiteral("Sanal pos tahsilatı (mükerrer)"));
            g.tahsilatYaz(z, t.addDays(2), true, Cins::Havale, tutar,
                          QStringLiteral("Mükerrer sanal pos ödemesinin iadesi"));
        }
    }
}

void GecmisYazici::rastgele(Zar &z, const Hesap &h)
{
    Ic &g = *m;
    g.hesabaGec(h);
    const QDate bugun = g.ortam.bugun;
    // Draws 0-40 steps of 250, so 0 to 10,000; a draw of 0 writes no opening balance.
    g.devir(fiyatYuvarla(z.aralik(0, 40) * 250.0));
    const std::vector<QString> notlar = {QString(), QString(), QStringLiteral("Acil lütfen."),
                                         QStringLiteral("Öğleden önce teslim edilirse sevinirim."),
                                         QStringLiteral("Faturayı şirket adına kesiniz.")};
    std::vector<int> gunler;
    for (int n = z.aralik(3, 12); n > 0; --n)
        gunler.push_back(z.aralik(0, 355));
    // Every account has a recent order, so its open balances and order states show too.
    gunler.push_back(z.aralik(0, 25));
    // Sorting with reverse iterators orders the days descending, so orders go oldest first. The
    // last one is the newest, at most 25 days old.
    std::sort(gunler.rbegin(), gunler.rend());
    for (size_t i = 0; i < gunler.size(); ++i) {
        const int gunOnce = gunler[i];
        const QDate gun = bugun.addDays(-gunOnce);
        int durum;
        // Only the newest order takes the representative-assigned state, and only when sonDurum is
        // positive.
        if (i + 1 == gunler.size() && h.sonDurum > 0)
            durum = h.sonDurum;
        else if (gunOnce > 30)
            durum = z.olasilik(0.9) ? Tamamlandi : (z.olasilik(0.5) ? SevkEdildi : Iptal);
        else
            durum = z.sec(std::vector<int>{Alindi, Alindi, Onaylandi, Goruldu, ParcaliHazirlandi, Hazirlandi,
                                           SevkEdildi, Tamamlandi});
        std::vector<Kalem> k = g.kalemler(z, z.aralik(1, 6));
        teslimEt(k, durum, z.olasilik(0.3));
        // The olasilik draw happens only for accounts with a representative login, so those
        // accounts use one more draw per order.
        const int veren = h.temsilciKullanici && z.olasilik(0.15) ? h.temsilciKullanici : h.kullanici;
        const QString bizim = durum == Iptal        ? QStringLiteral("Siparişiniz iptal edilmiştir.")
                              : durum >= Onaylandi ? QStringLiteral("Siparişiniz işleme alınmıştır.")
                                                   : QString();
        // Passing -1 draws the delivery type.
        const int idno = g.siparisYaz(z, QDateTime(gun, QTime(z.aralik(8, 17), z.aralik(0, 59))), durum, -1, veren,
                                      z.sec(notlar), bizim,
                                      z.olasilik(0.25) ? QStringLiteral("Müşteri vadeli çalışıyor, hatırlatınız.")
                                                       : QString(),
                                      k);
        const QDate fgun = std::min(bugun, gun.addDays(z.aralik(0, 3)));
        g.teslimFaturasi(QDateTime(fgun, QTime(z.aralik(15, 18), z.aralik(0, 59))), k, idno);
        // Completed orders older than 20 days have an 8% chance of one piece of their first line
        // being returned 10 days later.
        if (durum == Tamamlandi && gunOnce > 20 && z.olasilik(0.08)) {
            Kalem iade = k[0];
            iade.miktar = 1;
            g.faturaYaz(QDateTime(gun.addDays(10), QTime(10, 0)), true, {iade}, idno,
                        QStringLiteral("%1 nolu siparişten iade").arg(idno));
        }
    }
    // Collections every month or two, some by card through the virtual POS.
    for (QDate gun = g.baslangic().addDays(z.aralik(15, 40)); gun < bugun; gun = gun.addDays(z.aralik(25, 55))) {
        const QDateTime t(gun, QTime(z.aralik(10, 16), z.aralik(0, 59)));
        const Cins cins = z.olasilik(0.3) ? Cins::SanalPos
                                          : z.sec(std::vector<Cins>{Cins::Nakit, Cins::Havale, Cins::Havale,
                                                                    Cins::Cek, Cins::KrediKarti});
        const double tutar = g.odeme(z, t, 0.6);
        if (tutar > 0)
            g.tahsilatYaz(z, t, false, cins, tutar);
    }
    // One account in ten gets a 500 refund by transfer, dated 1-90 days ago.
    if (z.olasilik(0.1))
        g.tahsilatYaz(z, QDateTime(bugun.addDays(-z.aralik(1, 90)), QTime(14, 0)), true, Cins::Havale, 500.0,
                      QStringLiteral("Fazla ödeme iadesi"));
    // The last payment of the year: all that is owed, or that and an advance for the next order.
    if (h.kapanis != Kapanis::Yok) {
        // Starts at the first morning so an account with no movements still has a date. Unlike
        // vadesiGelen, this sums every movement regardless of due date.
        QDateTime son(g.baslangic(), QTime(8, 0));
        double bakiye = 0;
        for (const Hareket &hr : g.hareketler) {
            son = std::max(son, hr.tarih);
            bakiye += hr.borc - hr.alacak;
        }
        // The advance is 2-12 steps of 500 (1000 to 6000). The payment lands 30 minutes after the
        // latest movement and is rounded to two decimals. Nothing is written when the total is not
        // positive.
        const double avans = h.kapanis == Kapanis::Avans ? z.aralik(2, 12) * 500.0 : 0.0;
        const double tutar = yuvarla2(bakiye + avans);
        if (tutar > 0)
            g.tahsilatYaz(z, son.addSecs(30 * 60), false, Cins::Havale, tutar,
                          avans > 0 ? QStringLiteral("Bakiye ve sonraki sipariş için avans") : QStringLiteral("Bakiye kapatma"));
    }
}

} // namespace server::demo
