/*
 * Seeds a demo distributor's database in one transaction: the catalogue through katalog, then
 * delivery and cargo types, accounts through cariler, users with their registered computers,
 * carts, a year of history through GecmisYazici, and the published announcements, advertisements,
 * banners and settings. One Zar seeded from tohum is passed through every step in a fixed order,
 * so the same options give the same rows. Adding or moving any draw from z shifts everything
 * written after it. demoKatalogYukle runs only the catalogue step. aramaAnahtarlariniYenile
 * rebuilds the search keys of every part and account from their columns.
 */
#include "demodata.h"

#include "democariler.h"
#include "demogecmis.h"
#include "demokatalog.h"
#include "ortak.h"
#include "resimler.h"
#include "turkish.h"

#include <QDateTime>

#include <map>

namespace server {

namespace {

using demo::Hazir;
using demo::katalog;
using demo::tarihYazi;
using demo::Zar;

} // namespace

const std::vector<DemoKullanici> &demoKullanicilari()
{
    // Built once on first call. Types 0, 3 and 4 are customer logins bound to the first, second
    // and third account. Types 1 and 2 are bound to the first and second representative (see the
    // user loop in demoVerisiYukle).
    static const std::vector<DemoKullanici> list = {
        {"DEMO-MUSTERI", "DEMO", "1234", 0, "müşteri (tüm sekmeler)"},
        {"DEMO-MUSTERI3", "MUSTERI3", "1234", 3, "müşteri, durum sütunları gizli"},
        {"DEMO-MUSTERI4", "MUSTERI4", "1234", 4, "müşteri, kampanyasız"},
        {"DEMO-TEMSILCI", "TEMSILCI", "1234", 1, "satış temsilcisi (kendi carileri)"},
        {"DEMO-YONETICI", "YONETICI", "1234", 2, "bölge yöneticisi (tüm cariler, fiyat değiştirme)"},
    };
    return list;
}

// Draws from the same seeded dice as the full seeding, so the catalogue matches the one
// demoVerisiYukle writes for the same options. The part numbers it collects are discarded, and no
// emptiness check is made.
void demoKatalogYukle(Store &store, const DemoSecenekleri &secenek)
{
    Zar z(secenek.tohum);
    store.transaction([&](QSqlDatabase &d) {
        std::vector<int> stoklar;
        katalog(d, z, secenek.parcaSayisi, secenek.resimler, stoklar);
    });
}

void demoVerisiYukle(Store &store, const DemoSecenekleri &s)
{
    // Checked before the transaction opens, so a non-empty store is left untouched.
    if (!store.isEmpty())
        throw StoreError("the database already has data; the demo data goes only into an empty database");
    // Fixing bugun as well as tohum makes the dates repeat too; otherwise every date moves with
    // the day the seeding runs.
    const QDate bugun = s.bugun.isValid() ? s.bugun : QDate::currentDate();
    Zar z(s.tohum);
    store.transaction([&](QSqlDatabase &d) {
        std::vector<int> stoklar;
        katalog(d, z, s.parcaSayisi, s.resimler, stoklar);

        // Delivery and cargo.
        Hazir teslim(d, QStringLiteral("INSERT INTO teslim_turleri (adi, sira) VALUES (?, ?) RETURNING id"));
        // A one-based position counter, reused below for the announcements and advertisements.
        int sira = 0;
        std::vector<int> teslimTurleri;
        // teslimTurleri keeps the ids in this order. GecmisYazici relies on that order: index 0 is
        // pick-up, 1 is cargo and 2 is the service van.
        for (const QString &t : {QStringLiteral("Gel Al"), QStringLiteral("Kargo ile Gönderim"),
                                 QStringLiteral("Servis Aracı ile Teslim")})
            teslimTurleri.push_back(teslim.id({t, ++sira}));
        Hazir kargoTuru(d, QStringLiteral("INSERT INTO kargo_turleri (adi, sira) VALUES (?, ?) RETURNING id"));
        Hazir kargoFirma(d, QStringLiteral("INSERT INTO kargo_firmalari (kargoturu, adi, uyari) VALUES (?, ?, ?)"));
        const int anlasmali = kargoTuru.id({QStringLiteral("Anlaşmalı Kargo"), 1});
        const int aliciOdemeli = kargoTuru.id({QStringLiteral("Alıcı Ödemeli"), 2});
        const int ambar = kargoTuru.id({QStringLiteral("Ambar / Otobüs"), 3});
        kargoFirma.calistir({anlasmali, QStringLiteral("Yurtiçi Hızlı Kargo"), QStringLiteral("Saat 16:00'dan sonraki siparişler ertesi gün çıkar.")});
        kargoFirma.calistir({aliciOdemeli, QStringLiteral("Aras Kargo Şubesi"), QString()});
        kargoFirma.calistir({aliciOdemeli, QStringLiteral("MNG Kargo Şubesi"), QStringLiteral("Desi hesabı alıcıya aittir.")});
        kargoFirma.calistir({aliciOdemeli, QStringLiteral("Sürat Kargo Şubesi"), QString()});
        kargoFirma.calistir({ambar, QStringLiteral("Kardeşler Nakliyat"), QStringLiteral("Ambar teslimlerinde hasar kontrolü yapınız.")});
        kargoFirma.calistir({ambar, QStringLiteral("Anadolu Otobüs Kargo"), QString()});
        // The firm insert returns no id, so the firms are read back. The map is keyed by cargo
        // type id, so GecmisYazici sees the types in ascending id order. Every type inserted above
        // has at least one firm, which the later z.sec over a type's firms needs.
        std::map<int, std::vector<int>> firmalar;
        {
            QSqlQuery q = run(d, QStringLiteral("SELECT sirano, kargoturu FROM kargo_firmalari"));
            while (q.next())
                firmalar[q.value(1).toInt()].push_back(q.value(0).toInt());
        }

        // Representatives and accounts.
        const demo::Cariler c = demo::cariler(d, z, s.tohum, s.cariSayisi, stoklar);
        const std::vector<int> &saticilar = c.saticilar;
        const std::vector<int> &cariler = c.hesaplar;
        const std::map<int, int> &cariSaticisi = c.saticisi;

        // Users: the demo logins first, then one user per account.
        Hazir kullanici(d, QStringLiteral("INSERT INTO kullanicilar (adi, sifre, mail, musteritipi, aktif, carino, saticino)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING sirano"));
        Hazir bilgisayar(d, QStringLiteral("INSERT INTO bilgisayarlar (bilgisayarid, kullanici, kayittarihi) VALUES (?, ?, ?)"));
        // account -> its login. The first three accounts get the demo logins; the loop from index
        // 3 covers the rest.
        std::map<int, int> cariKullanicisi;
        std::map<int, int> temsilciKullanicisi; // representative -> his user
        // Every computer is registered 200 days before today at 09:00. The second argument is
        // seconds into the day, as with the cart times.
        const QString kayit = tarihYazi(bugun.addDays(-200), 9 * 3600);
        for (const DemoKullanici &u : demoKullanicilari()) {
            const bool temsilci = u.musteriTipi == 1 || u.musteriTipi == 2;
            // Representative types get carino 0. Example: type 3 maps to cariler[1] and type 4 to
            // cariler[2]. At least three accounts must exist.
            const int carino = temsilci ? 0 : cariler[size_t(u.musteriTipi == 0 ? 0 : u.musteriTipi == 3 ? 1 : 2)];
            // Only type 1 is entered into temsilciKullanicisi. The manager's login therefore never
            // appears as the representative login of any account.
            const int sat = u.musteriTipi == 1 ? saticilar[0] : u.musteriTipi == 2 ? saticilar[1] : 0;
            const int no = kullanici.id({QString::fromUtf8(u.adi), QString::fromUtf8(u.sifre),
                                         QStringLiteral("%1@kolvex.example").arg(QString::fromUtf8(u.adi).toLower()),
                                         u.musteriTipi, 1, carino, sat});
            bilgisayar.calistir({QString::fromUtf8(u.bilgisayarId), no, kayit});
            if (!temsilci)
                cariKullanicisi[carino] = no;
            else if (u.musteriTipi == 1)
                temsilciKullanicisi[sat] = no;
        }
        // Each remaining account gets a login CARI<carino> with a drawn four-digit password. The
        // type is drawn from {0,0,0,3,4}, so type 0 is three times as likely as the others. Index
        // 5 and every 17th after it (22, 39, 56) is inactive.
        for (size_t i = 3; i < cariler.size(); ++i) {
            const int carino = cariler[i];
            const int tip = z.sec(std::vector<int>{0, 0, 0, 3, 4});
            const int no = kullanici.id({QStringLiteral("CARI%1").arg(carino), QStringLiteral("%1").arg(z.aralik(1000, 9999)),
                                         QStringLiteral("cari%1@kolvex.example").arg(carino), tip, i % 17 == 5 ? 0 : 1, carino, 0});
            cariKullanicisi[carino] = no;
            bilgisayar.calistir({QStringLiteral("PC-%1-%2").arg(carino).arg(z.aralik(10000, 99999)), no, kayit});
        }

        // Carts.
        Hazir sepet(d, QStringLiteral("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, kdv, fiyat, isk1, isk2,"
                                      " isk3, isk4, k, verenid, sec, tarih) SELECT ?, stokno, kod, adi, ?, kdv,"
                                      " CASE WHEN kampfiyat > 0 THEN kampfiyat ELSE fiyat1 END, ?, ?, 0, 0,"
                                      " CASE WHEN kampfiyat > 0 THEN 1 ELSE 0 END, ?, ?, ? FROM stoklar WHERE stokno = ?"));
        // Looks up the account's two discount rates, which are copied onto each of its cart lines.
        auto iskontolar = [&](int carino, double &i1, double &i2) {
            QSqlQuery q = run(d, QStringLiteral("SELECT isk1, isk2 FROM cariler WHERE carino = ?"), {carino});
            q.next();
            i1 = q.value(0).toDouble();
            i2 = q.value(1).toDouble();
        };
        // DEMO (index 0) always gets a cart of four lines. Any other account gets one with
        // probability 0.35, holding 1 to 6 lines. The same part may appear twice.
        for (size_t i = 0; i < cariler.size(); ++i) {
            if (i != 0 && !z.olasilik(0.35))
                continue;
            const int carino = cariler[i];
            double i1, i2;
            iskontolar(carino, i1, i2);
            const int n = i == 0 ? 4 : z.aralik(1, 6);
            // A braced list evaluates left to right, so the draws happen in a fixed order:
            // quantity, day, time, part. Every third line (k 0, 3) has sec 0. Dates fall within
            // the last six days, between 08:00 and 18:00. The insert takes the campaign price when
            // it is positive and then sets k to 1.
            for (int k = 0; k < n; ++k)
                sepet.calistir({carino, double(z.aralik(1, 10)), i1, i2, cariKullanicisi[carino], k % 3 == 0 ? 0 : 1,
                                tarihYazi(bugun.addDays(-z.aralik(0, 6)), z.aralik(8 * 3600, 18 * 3600)),
                                stoklar[size_t(z.aralik(0, int(stoklar.size()) - 1))]});
        }

        // Orders, invoices, returns, collections and payments: DEMO's year by plan, the others'
        // drawn. DEMO has dice of its own, so its history stays put when the others' changes.
        demo::GecmisOrtami ortam;
        // The delivery ids are listed in insertion order and the cargo firms are keyed by type.
        // GecmisYazici uses both to fill the order columns.
        ortam.bugun = bugun;
        ortam.teslimTurleri = teslimTurleri;
        ortam.kargoFirmalari = firmalar;
        demo::GecmisYazici gecmis(d, ortam);
        // Each representative's accounts take the states of their latest order in turn, so that
        // every status button lists several of them; a few have paid all, a few more than all.
        const std::vector<int> sonDurumlar = {Alindi, Onaylandi, Goruldu, ParcaliHazirlandi, Hazirlandi, SevkEdildi,
                                              Alindi, Tamamlandi};
        // Example: a representative's fourth account (k = 3) ends with ParcaliHazirlandi and,
        // because 3 % 7 == 3, pays everything off. His sixth account (k = 5) ends with SevkEdildi
        // and pays an advance.
        std::map<int, int> sirasi; // representative -> his accounts written so far
        for (size_t ci = 0; ci < cariler.size(); ++ci) {
            const int carino = cariler[ci];
            // Throws if cariler returned an account without a representative.
            const int sat = cariSaticisi.at(carino);
            // A representative without a login maps to 0 here. The history writer treats 0 as no
            // representative login.
            demo::Hesap h{carino, cariKullanicisi[carino], sat, temsilciKullanicisi[sat]};
            const int k = sirasi[sat]++;
            h.sonDurum = sonDurumlar[size_t(k) % sonDurumlar.size()];
            h.kapanis = k % 7 == 3 ? demo::Kapanis::Odendi : k % 7 == 5 ? demo::Kapanis::Avans : demo::Kapanis::Yok;
            // DEMO's history uses dice of its own, so the main z is not advanced for it. planli
            // reads neither sonDurum nor kapanis.
            if (ci == 0) {
                Zar demoZari(s.tohum ^ 0xD3E0D3E0ull);
                gecmis.planli(demoZari, h);
            } else {
                gecmis.rastgele(z, h);
            }
        }

        // Published content; one announcement and one advertisement lead to a part number.
        const QString balata =
            scalar(d, QStringLiteral("SELECT kod FROM stoklar WHERE kod LIKE 'FB-%' ORDER BY stokno LIMIT 1"), {},
                   QStringLiteral("FREN BALATASI"))
                .toString();
        // The first part code of each prefix, by stokno, is used both in a title and as the search
        // text, so that announcement or advertisement leads to that part.
        const QString triger =
            scalar(d, QStringLiteral("SELECT kod FROM stoklar WHERE kod LIKE 'TS-%' ORDER BY stokno LIMIT 1"), {},
                   QStringLiteral("TRİGER SETİ"))
                .toString();
        // The second member is the search text stored with the entry. The #...# tokens appear here
        // as search texts, and an empty string gives no search.
        const std::vector<std::pair<QString, QString>> duyurular = {
            {QStringLiteral("Kampanyalı ürünlerde %30'a varan indirim"), QStringLiteral("#KAMPANYA#")},
            {QStringLiteral("Yeni gelen ürünlerimizi inceleyin"), QStringLiteral("#YENİ#")},
            {QStringLiteral("Fren balatalarında yeni seri: %1").arg(balata), balata},
            {QStringLiteral("Bayram tatili sevkiyat programı"), QString()},
        };
        Hazir duyuru(d, QStringLiteral("INSERT INTO duyurular (sira, baslik, arama, resim) VALUES (?, ?, ?, ?)"));
        Hazir reklam(d, QStringLiteral("INSERT INTO reklamlar (sira, baslik, arama, resim) VALUES (?, ?, ?, ?)"));
        // The counter restarts so the announcements are numbered 1 to 4. The colour darkens by 20%
        // per step, and darker(100) leaves the first one unchanged.
        sira = 0;
        for (const auto &[baslik, arama] : duyurular) {
            const QImage img = afis(600, 400, baslik, QStringLiteral("Kolvex Otomotiv"), QColor(0x00, 0x40, 0x80),
                                    QColor(0x1F, 0x8F, 0xC8).darker(100 + 20 * sira));
            // Announcements are stored as PNG; the advertisements below are stored as JPEG at
            // quality 80.
            duyuru.calistir({++sira, baslik, arama, pngYaz(img)});
        }
        const std::vector<std::pair<QString, QString>> reklamlar = {
            {QStringLiteral("Bahar kampanyası başladı"), QStringLiteral("#KAMPANYA#")},
            {QStringLiteral("Yeni ürünler stoklarımızda"), QStringLiteral("#YENİ#")},
            {QStringLiteral("Triger setlerinde özel fiyat: %1").arg(triger), triger},
        };
        sira = 0;
        for (const auto &[baslik, arama] : reklamlar) {
            const QImage img = afis(600, 400, baslik, QStringLiteral("Detaylar için tıklayınız"), QColor(0xB8, 0x3B, 0x2E),
                                    QColor(0xE0, 0x8A, 0x1E));
            reklam.calistir({++sira, baslik, arama, jpegYaz(img, 80)});
        }
        auto icerik = [&](const QString &key, const QByteArray &data) {
            run(d, QStringLiteral("INSERT INTO icerikler (anahtar, veri) VALUES (?, ?)"), {key, data});
        };
        // Four frames alternate between two titles, and the last argument differs per frame (0,
        // 15, 30, 45). They become one animated GIF under "banner1".
        QList<QImage> kareler;
        for (int i = 0; i < 4; ++i)
            kareler << afis(409, 100, i % 2 ? QStringLiteral("Kolvex B2B") : QStringLiteral("7/24 Sipariş"),
                            QStringLiteral("Otomotiv yedek parça"), QColor(0x00, 0x40, 0x80), QColor(0x2A, 0x7F, 0xBF), i * 15);
        icerik(QStringLiteral("banner1"), gifYaz(kareler, 80));
        QList<QImage> serit;
        for (int i = 0; i < 3; ++i)
            serit << afis(1200, 48, QStringLiteral("Siparişleriniz aynı gün kargoda  •  Kampanyalı ürünleri kaçırmayın"),
                          QString(), QColor(0xC7, 0x7D, 0x1A), QColor(0xB8, 0x3B, 0x2E), i * 20);
        icerik(QStringLiteral("banner2"), gifYaz(serit, 120));
        icerik(QStringLiteral("banner3"), bmpYaz(afis(900, 60, QStringLiteral("Kolvex Otomotiv  —  Güvenilir parça, hızlı teslimat"),
                                                      QString(), QColor(0x2E, 0x8B, 0x57), QColor(0x17, 0x7E, 0x89))));
        auto ayar = [&](const QString &key, const QString &value) {
            run(d, QStringLiteral("INSERT INTO ayarlar (anahtar, deger) VALUES (?, ?)"), {key, value});
        };
        ayar(QStringLiteral("kayanyazi"),
             QStringLiteral("<b>Kolvex Otomotiv</b> B2B sistemine hoş geldiniz. "
                            "<font color=\"#B83B2E\">Kampanyalı ürünlerde %30'a varan indirim!</font> "
                            "Saat 16:00'ya kadar verilen siparişler aynı gün kargoda."));
        ayar(QStringLiteral("surum"), QStringLiteral("5"));
    });
}

// All rows are read into memory first and only then updated, so no table is updated while its
// SELECT is still being stepped.
void aramaAnahtarlariniYenile(Store &store)
{
    store.transaction([&](QSqlDatabase &d) {
        QSqlQuery s = run(d, QStringLiteral("SELECT stokno, kod, adi, digeradi, marka, model, oem1, oem2, oem3, oem4,"
                                            " oemno, ureticikodu, barkodno, finishkod FROM stoklar"));
        std::vector<std::pair<int, QString>> stok;
        while (s.next()) {
            QStringList texts, codes;
            // Every selected column except stokno feeds the text. The codes are kod, oem1 to oem4,
            // oemno, ureticikodu and barkodno; finishkod counts only as text.
            for (int i = 1; i < 14; ++i)
                texts << s.value(i).toString();
            codes << s.value(1).toString() << s.value(6).toString() << s.value(7).toString() << s.value(8).toString()
                  << s.value(9).toString() << s.value(10).toString() << s.value(11).toString() << s.value(12).toString();
            stok.emplace_back(s.value(0).toInt(), aramaAnahtari(texts, codes));
        }
        for (const auto &[no, key] : stok)
            run(d, QStringLiteral("UPDATE stoklar SET arama = ? WHERE stokno = ?"), {key, no});
        // For accounts, code, name, contact, province and district make the text, and only carikod
        // counts as a code.
        QSqlQuery c = run(d, QStringLiteral("SELECT carino, carikod, cariadi, yetkili, il, ilce FROM cariler"));
        std::vector<std::pair<int, QString>> cari;
        while (c.next())
            cari.emplace_back(c.value(0).toInt(),
                              aramaAnahtari({c.value(1).toString(), c.value(2).toString(), c.value(3).toString(),
                                             c.value(4).toString(), c.value(5).toString()},
                                            {c.value(1).toString()}));
        for (const auto &[no, key] : cari)
            run(d, QStringLiteral("UPDATE cariler SET arama = ? WHERE carino = ?"), {key, no});
    });
}

} // namespace server
