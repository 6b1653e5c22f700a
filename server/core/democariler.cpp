/*
 * Fills an empty database with demo salespeople and customer accounts. cariler inserts three
 * salespeople, then sayi accounts whose names, cities, phones and discount terms are drawn through
 * z from the fixed lists here, and hands out the salespeople in turn. Some accounts also get a
 * brand discount row and five special prices. A second generator, ek, derived from tohum, supplies
 * the firm names and a few other fields, so its draws never shift the sequence of z. The result
 * carries the salesperson numbers, the account numbers in insert order and each account's
 * salesperson.
 */
#include "democariler.h"

#include "turkish.h"

#include <set>

namespace server::demo {

namespace {

const std::vector<QString> &soyadlari()
{
    // Built once on the first call and shared by every later call; z.sec picks one entry.
    static const std::vector<QString> list = {
        QStringLiteral("Yılmaz"), QStringLiteral("Kaya"),     QStringLiteral("Demir"),    QStringLiteral("Şahin"),
        QStringLiteral("Çelik"),  QStringLiteral("Yıldız"),   QStringLiteral("Yıldırım"), QStringLiteral("Öztürk"),
        QStringLiteral("Aydın"),  QStringLiteral("Özdemir"),  QStringLiteral("Arslan"),   QStringLiteral("Doğan"),
        QStringLiteral("Kılıç"),  QStringLiteral("Aslan"),    QStringLiteral("Çetin"),    QStringLiteral("Kara"),
        QStringLiteral("Koç"),    QStringLiteral("Kurt"),     QStringLiteral("Özkan"),    QStringLiteral("Şimşek"),
        QStringLiteral("Polat"),  QStringLiteral("Erdoğan"),  QStringLiteral("Güneş"),    QStringLiteral("Aksoy"),
        QStringLiteral("Tekin"),  QStringLiteral("Bulut"),    QStringLiteral("Karaca"),   QStringLiteral("Uçar"),
    };
    return list;
}

const std::vector<QString> &adlar()
{
    // Given names for each account's contact person, joined with the drawn surname.
    static const std::vector<QString> list = {
        QStringLiteral("Mehmet"), QStringLiteral("Mustafa"), QStringLiteral("Ahmet"), QStringLiteral("Ali"),
        QStringLiteral("Hüseyin"), QStringLiteral("Hasan"),  QStringLiteral("İbrahim"), QStringLiteral("Murat"),
        QStringLiteral("Fatma"),  QStringLiteral("Ayşe"),    QStringLiteral("Emine"), QStringLiteral("Zeynep"),
        QStringLiteral("Elif"),   QStringLiteral("Gökhan"),  QStringLiteral("Serkan"), QStringLiteral("Özlem"),
    };
    return list;
}

// One city's data: its name, its districts, the tax office written to each account, and the area
// code used both in the account code and in the phone numbers.
struct Sehir {
    const char *il;
    std::vector<const char *> ilceler;
    const char *vergiDairesi;
    const char *alanKodu;
};

const std::vector<Sehir> &sehirler()
{
    // Ten cities, each with its own districts; an account's district is always drawn from its own
    // city's list.
    static const std::vector<Sehir> list = {
        {"İSTANBUL", {"Bağcılar", "Esenler", "Ümraniye", "Kartal", "Bayrampaşa"}, "Güngören", "212"},
        {"ANKARA", {"Yenimahalle", "Altındağ", "Etimesgut", "Sincan"}, "Ostim", "312"},
        {"İZMİR", {"Bornova", "Karşıyaka", "Buca", "Çiğli"}, "Kemeraltı", "232"},
        {"BURSA", {"Osmangazi", "Nilüfer", "Yıldırım"}, "Uludağ", "224"},
        {"KONYA", {"Selçuklu", "Karatay", "Meram"}, "Selçuk", "332"},
        {"ADANA", {"Seyhan", "Yüreğir", "Çukurova"}, "Ziyapaşa", "322"},
        {"KAYSERİ", {"Melikgazi", "Kocasinan"}, "Erciyes", "352"},
        {"ESKİŞEHİR", {"Odunpazarı", "Tepebaşı"}, "Anadolu", "222"},
        {"SAMSUN", {"İlkadım", "Atakum", "Canik"}, "Gaziler", "362"},
        {"GAZİANTEP", {"Şahinbey", "Şehitkamil"}, "Suburcu", "342"},
    };
    return list;
}

// A firm is named after its owner's family, or after a word a shop takes for its sign, and its
// trade.
const std::vector<QString> &tabelalar()
{
    static const std::vector<QString> list = {
        QStringLiteral("Güven"),   QStringLiteral("Anadolu"), QStringLiteral("Ege"),     QStringLiteral("Başkent"),
        QStringLiteral("Zirve"),   QStringLiteral("Yıldız"),  QStringLiteral("Doruk"),   QStringLiteral("Akdeniz"),
        QStringLiteral("Marmara"), QStringLiteral("Çınar"),   QStringLiteral("Birlik"),  QStringLiteral("Umut"),
        QStringLiteral("Özgür"),   QStringLiteral("Mavi"),    QStringLiteral("Kartal"),  QStringLiteral("Atlas"),
        QStringLiteral("Özen"),    QStringLiteral("Toros"),   QStringLiteral("Karadeniz"), QStringLiteral("Öncü"),
        QStringLiteral("Doğuş"),   QStringLiteral("Emek"),    QStringLiteral("Güneydoğu"), QStringLiteral("Orta Anadolu"),
        QStringLiteral("Park"),    QStringLiteral("Ulaş"),    QStringLiteral("Tunç"),    QStringLiteral("Yiğit"),
    };
    return list;
}

const std::vector<QString> &isKollari()
{
    // Trade words appended to every firm name built by firmaAdi.
    static const std::vector<QString> list = {
        QStringLiteral("Oto Yedek Parça"),           QStringLiteral("Otomotiv Ltd. Şti."),
        QStringLiteral("Oto Sanayi ve Tic. Ltd. Şti."), QStringLiteral("Yedek Parça San. Tic. A.Ş."),
        QStringLiteral("Motorlu Araçlar"),           QStringLiteral("Oto Servis"),
        QStringLiteral("Rulman ve Yedek Parça"),     QStringLiteral("Fren ve Debriyaj"),
        QStringLiteral("Oto Elektrik"),              QStringLiteral("Dizel Yedek Parça"),
        QStringLiteral("Oto Radyatör"),              QStringLiteral("Amortisör ve Süspansiyon"),
        QStringLiteral("Oto Aksesuar"),              QStringLiteral("Filtre ve Yağ Market"),
    };
    return list;
}

// A firm name no other account has.
QString firmaAdi(Zar &ek, const QString &soyad, std::set<QString> &alinmis)
{
    for (;;) {
        // Half the names are built on the owner's surname, half on a sign word.
        const bool aile = ek.olasilik(0.5);
        const QString kok = aile ? soyad : ek.sec(tabelalar());
        // " Kardeşler " only on family names, one in four of them, so about one name in eight
        // overall.
        const QString ara = aile && ek.olasilik(0.25) ? QStringLiteral(" Kardeşler ") : QStringLiteral(" ");
        // Upper-cased with turkceBuyuk, the same form the first account's name gets, so names from
        // both paths compare alike in alinmis.
        const QString ad = turkceBuyuk(kok + ara + ek.sec(isKollari()));
        // insert().second is false when the name is already taken, and another combination is
        // drawn.
        if (alinmis.insert(ad).second)
            return ad;
    }
}

} // namespace

// With sayi 0 only the three salespeople are inserted and no accounts are returned.
Cariler cariler(QSqlDatabase &d, Zar &z, quint64 tohum, int sayi, const std::vector<int> &stoklar)
{
    Cariler out;
    Hazir satici(d, QStringLiteral("INSERT INTO saticilar (adi, telefon, mail) VALUES (?, ?, ?) RETURNING saticino"));
    // Three salesperson numbers in insert order; accounts are assigned to them in turn by i % 3.
    out.saticilar = {
        satici.id({QStringLiteral("Ahmet Yılmaz"), QStringLiteral("0532 411 20 31"), QStringLiteral("ahmet.yilmaz@kolvex.example")}),
        satici.id({QStringLiteral("Ayşe Demir"), QStringLiteral("0533 512 40 52"), QStringLiteral("ayse.demir@kolvex.example")}),
        satici.id({QStringLiteral("Mehmet Kaya"), QStringLiteral("0535 613 60 73"), QStringLiteral("mehmet.kaya@kolvex.example")}),
    };

    Hazir cari(d, QStringLiteral(
                      "INSERT INTO cariler (carikod, cariadi, saticino, yetkili, ozelkod, anagrup, altgrup, adres1,"
                      " adres2, ilce, il, tel1, tel2, fax1, gsm, email, vergidairesi, vergino, kod1, kod2, isk1, isk2,"
                      " vade, vadekontrolgun, fiyatlistesi, arama, kod3, fax2, vadekontrolay) VALUES (?, ?, ?, ?, ?, ?,"
                      " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING carino"));
    Hazir cariIsk(d, QStringLiteral("INSERT INTO cari_iskontolari (carino, marka, isk1, isk2) VALUES (?, ?, ?, ?)"));
    Hazir cariFiyat(d, QStringLiteral("INSERT INTO cari_fiyatlari (carino, stokno, fiyat) VALUES (?, ?, ?)"));
    // The first account's suffixes, a shorter list than isKollari.
    const std::vector<QString> ekler = {QStringLiteral("Oto Yedek Parça"), QStringLiteral("Otomotiv Ltd. Şti."),
                                        QStringLiteral("Oto Sanayi ve Tic."), QStringLiteral("Yedek Parça San. Tic. A.Ş."),
                                        QStringLiteral("Motorlu Araçlar"), QStringLiteral("Oto Servis")};
    // Weekday names, stored in kod3 of each account.
    const std::vector<QString> gunler = {QStringLiteral("PAZARTESİ"), QStringLiteral("SALI"), QStringLiteral("ÇARŞAMBA"),
                                         QStringLiteral("PERŞEMBE"), QStringLiteral("CUMA")};
    // A separate generator derived from tohum, so the retries of firmaAdi and the other ek draws
    // leave the sequence of z unchanged.
    Zar ek(tohum ^ 0xCA51AD1Aull);
    std::set<QString> alinmis;
    for (int i = 0; i < sayi; ++i) {
        const QString soyad = z.sec(soyadlari());
        const QString ad = z.sec(adlar());
        const Sehir &sehir = z.sec(sehirler());
        const QString ilce = QString::fromUtf8(z.sec(sehir.ilceler));
        const QString il = QString::fromUtf8(sehir.il);
        // DEMO keeps the name it always had; the others get one of their own.
        const QString ilkAd = turkceBuyuk(QStringLiteral("%1 %2").arg(soyad, z.sec(ekler)));
        // For i == 0 the comma expression records the name in alinmis first, so firmaAdi never
        // gives it to a later account.
        const QString cariadi = i == 0 ? (alinmis.insert(ilkAd), ilkAd) : firmaAdi(ek, soyad, alinmis);
        // Area code and a 3-digit zero-padded position: the fifth account (i = 4) in a "312" city
        // gets "120.312.005".
        const QString kod = QStringLiteral("120.%1.%2").arg(QString::fromUtf8(sehir.alanKodu)).arg(i + 1, 3, 10, QLatin1Char('0'));
        // i = 0, 3, 6 … get the first salesperson, i = 1, 4, 7 … the second, and so on.
        const int sat = out.saticilar[size_t(i % 3)];
        // Landline as "0", area code, then three groups, e.g. "0312 456 78 90"; the second phone
        // and the faxes reuse it with the last two digits changed.
        const QString tel = QStringLiteral("0%1 %2 %3 %4").arg(QString::fromUtf8(sehir.alanKodu)).arg(z.aralik(200, 799)).arg(z.aralik(10, 99)).arg(z.aralik(10, 99));
        const QString mail = i == 0 ? QStringLiteral("info@%1oto.example").arg(sikistir(soyad).toLower())
                                    : QStringLiteral("info@%1.example").arg(sikistir(cariadi.section(u' ', 0, 1)).toLower());
        const double isk1 = z.sec(std::vector<double>{0, 5, 10, 15, 20, 25});
        // A second discount of 5 comes only on top of a first one, in 40 % of those cases.
        const double isk2 = isk1 > 0 && z.olasilik(0.4) ? 5.0 : 0.0;
        // DEMO's address stays as it was; the others' names the street.
        auto adres2 = [&](const QString &mahalle) {
            return i == 0 ? mahalle : mahalle + QStringLiteral(" %1. Sok.").arg(ek.aralik(1, 320));
        };
        // Names containing "SERVİS" get that type; of the rest, 35 % get "TOPTAN" and the others
        // "PERAKENDE".
        const QString tur = cariadi.contains(QStringLiteral("SERVİS")) ? QStringLiteral("SERVİS")
                            : ek.olasilik(0.35)                         ? QStringLiteral("TOPTAN")
                                                                        : QStringLiteral("PERAKENDE");
        // The values follow the INSERT's column order; a braced list is evaluated left to right,
        // so z and ek are drawn in this order on every run. The tax number is a 9-digit draw times
        // 10 plus a digit: 123456789 gives 1234567890 to 1234567899.
        const int carino = cari.id({kod, cariadi, sat, QString(ad + u' ' + soyad), QStringLiteral("B%1").arg(z.aralik(1, 3)),
                                    QStringLiteral("BAYİ"), z.sec(std::vector<QString>{QStringLiteral("A GRUBU"), QStringLiteral("B GRUBU"), QStringLiteral("C GRUBU")}),
                                    QStringLiteral("%1 Sanayi Sitesi %2. Blok No:%3").arg(ilce).arg(z.aralik(1, 12)).arg(z.aralik(1, 80)),
                                    adres2(QStringLiteral("%1 Mah.").arg(z.sec(std::vector<QString>{QStringLiteral("Atatürk"), QStringLiteral("Cumhuriyet"), QStringLiteral("Fatih"), QStringLiteral("Yeni")}))),
                                    ilce, il, tel, z.olasilik(0.5) ? tel.left(tel.size() - 2) + QString::number(z.aralik(10, 99)) : QString(),
                                    z.olasilik(0.6) ? tel.left(tel.size() - 2) + QStringLiteral("00") : QString(),
                                    QStringLiteral("05%1 %2 %3 %4").arg(z.aralik(30, 55)).arg(z.aralik(100, 999)).arg(z.aralik(10, 99)).arg(z.aralik(10, 99)),
                                    mail, QString::fromUtf8(sehir.vergiDairesi), QString::number(z.aralik(100000000, 999999999) * 10LL + z.aralik(0, 9)),
                                    QStringLiteral("BÖLGE %1").arg(i % 3 + 1), tur, isk1, isk2, z.sec(std::vector<int>{30, 45, 60, 90}),
                                    ek.sec(std::vector<int>{0, 0, 7, 15, 30}), z.olasilik(0.2) ? 2 : 1,
                                    aramaAnahtari({kod, cariadi, ad + u' ' + soyad, il, ilce}, {kod}), ek.sec(gunler),
                                    ek.olasilik(0.3) ? tel.left(tel.size() - 2) + QStringLiteral("01") : QString(),
                                    ek.sec(std::vector<int>{0, 0, 0, 1, 2})});
        // hesaplar keeps insert order; saticisi maps each account number to its salesperson.
        out.hesaplar.push_back(carino);
        out.saticisi[carino] = sat;
        // 30 % of accounts get one brand row whose discount is the first discount plus 5 points,
        // so 0 becomes 5.
        if (z.olasilik(0.3))
            cariIsk.calistir({carino, z.sec(markalar()), isk1 + 5, 0.0});
        if (z.olasilik(0.2))
            for (int k = 0; k < 5; ++k)
                cariFiyat.calistir({carino, z.sec(stoklar), fiyatYuvarla(100 + z.oran() * 900)});
    }
    return out;
}

} // namespace server::demo
