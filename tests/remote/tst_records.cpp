/*
 * Checks the records layer, which turns records into JSON objects with type, id and fields and
 * reads them back, and the hex decoder HexCoz. Each slot builds its own record and runs it through
 * records::marshal or records::unmarshal. Round trips compare the whole marshalled JSON, so key
 * order and ids count too. The _data slots feed rows of bad JSON or bad hex to a slot that expects
 * records::RecordError or EConvertError.
 */
#include "remote/records/records.h"

#include <QtTest>

using records::Json;

class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionDefaults();
    void kopyalaIsDeep();
    void sessionJsonShape();
    void roundTrips();
    void acilisEkranlari();
    void unknownAndMissingFields();
    void wrongTypes_data();
    void wrongTypes();
    void hexCoz_data();
    void hexCoz();
    void hexCozRefusesOtherCharacters_data();
    void hexCozRefusesOtherCharacters();
};

// These defaults matter elsewhere: unknownAndMissingFields expects MusteriTipi and Version to stay
// at 1 when the JSON leaves them out.
void TestRecords::sessionDefaults()
{
    TSonucBilgisi s;
    QCOMPARE(s.MusteriTipi, 1);
    QCOMPARE(s.Version, 1);
    QCOMPARE(s.Varmi, false);
    QCOMPARE(s.CARINO, 0);
    QCOMPARE(s.AKTIF, 0);
    QVERIFY(s.ADI.isEmpty() && s.BILGISAYARID.isEmpty() && s.Disip.isEmpty());
    TTusSonuclari t;
    QCOMPARE(t.Alindi + t.Onaylandi + t.ParcaliHazirlandi + t.SevkEdildi + t.Hazirlandi + t.Goruldu, 0);
}

// Kopyala must leave the copy owning its own text. After b's ADI is changed in place and its
// CariAdi extended, a must still hold "AHMET" and "Yılmaz Oto".
void TestRecords::kopyalaIsDeep()
{
    TSonucBilgisi a;
    a.ADI = "AHMET";
    a.CARINO = 42;
    a.Varmi = true;
    a.CariAdi = "Yılmaz Oto";
    a.Version = 5;
    TSonucBilgisi b;
    b.Kopyala(a);
    // Comparing the marshalled JSON checks that every serialised field is copied, not just the
    // five set here.
    QCOMPARE(records::marshal(b), records::marshal(a));
    b.ADI[0] = QLatin1Char('M');
    b.CariAdi.append(" Ltd.");
    QCOMPARE(a.ADI, QString("AHMET"));
    QCOMPARE(a.CariAdi, QString("Yılmaz Oto"));
}

// Pins the wire shape: top-level keys in the order type, id, fields; the type name with its
// prefix; id 1 for a lone record; and each field under an F-prefixed name in a fixed order.
void TestRecords::sessionJsonShape()
{
    TSonucBilgisi s;
    s.CARINO = 7;
    s.ADI = "ŞÜKRÜ";
    const Json j = records::marshal(s);
    std::vector<std::string> keys;
    // This relies on Json keeping keys in the order they were written, so any change in key order
    // fails the comparison.
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    QCOMPARE(keys, (std::vector<std::string>{"type", "id", "fields"}));
    QCOMPARE(j["type"].get<std::string>(), std::string("baglantiu.TSonucBilgisi"));
    QCOMPARE(j["id"].get<int>(), 1);
    std::vector<std::string> names;
    for (auto it = j["fields"].begin(); it != j["fields"].end(); ++it)
        names.push_back(it.key());
    const std::vector<std::string> expected{"FBILGISAYARID", "FSaticiMail", "FSirano", "FCariAdi", "FSIFRE",
        "FSaticiNo", "FCARINO", "FAKTIF", "FKullanicimail", "FADI", "FSaticiTelefon", "Fcarikod", "FVarmi",
        "FSaticiAdi", "FBilgiSayarAdi", "FDisip", "FIcip", "FBilgisayarKullanici", "FMusteriTipi", "FVersion"};
    QCOMPARE(names, expected);
    QCOMPARE(j["fields"]["FCARINO"].get<int>(), 7);
    QVERIFY(j["fields"]["FVarmi"].is_boolean());
    // Turkish letters must survive the round trip through a UTF-8 std::string and
    // QString::fromStdString.
    QCOMPARE(QString::fromStdString(j["fields"]["FADI"].get<std::string>()), QString("ŞÜKRÜ"));
}

void TestRecords::roundTrips()
{
    TSonucBilgisi s;
    s.BILGISAYARID = "WD-WX11A";
    s.Sirano = 3;
    s.MusteriTipi = 4;
    s.Varmi = true;
    s.Disip = "85.1.2.3";
    // Marshal, unmarshal and marshal again must give the first JSON, so every field, including the
    // defaulted ones, is read back.
    QCOMPARE(records::marshal(records::unmarshal<TSonucBilgisi>(records::marshal(s))), records::marshal(s));

    TMobilCariBilgisi m;
    m.CARIADI = "Öztürk Otomotiv";
    m.TLBAKIYE = -1234.5;
    m.CARINO = 12;
    const TMobilCariBilgisi m2 = records::unmarshal<TMobilCariBilgisi>(records::marshal(m));
    QCOMPARE(m2.CARIADI, m.CARIADI);
    QCOMPARE(m2.TLBAKIYE, -1234.5);
    QCOMPARE(records::marshal(m2), records::marshal(m));
    // TMobilCariBilgisi writes 30 fields; adding or dropping a serialised member changes this
    // count.
    QCOMPARE(records::marshal(m)["fields"].size(), size_t(30));

    TSiparisDipAyrinti d;
    d.SaticiNotu = "Acil";
    QCOMPARE(records::unmarshal<TSiparisDipAyrinti>(records::marshal(d)).SaticiNotu, QString("Acil"));
    TTusSonuclari t;
    t.Goruldu = 9;
    QCOMPARE(records::unmarshal<TTusSonuclari>(records::marshal(t)).Goruldu, 9);
}

// An empty holder still writes FEkranlar as an array. Each item is written as a nested record with
// its own type and id.
void TestRecords::acilisEkranlari()
{
    TAcilisEkranlariki empty;
    const Json e = records::marshal(empty);
    QVERIFY(e["fields"]["FEkranlar"].is_array());
    QCOMPARE(records::unmarshal<TAcilisEkranlariki>(e).Ekranlar().size(), 0);

    TAcilisEkran a;
    a.SiraNo = 1;
    a.Baslik = "Yeni ürünler";
    a.Arama = "#YENİ#";
    TAcilisEkran b;
    b.Resim = "FFD8FF";
    TAcilisEkranlariki holder;
    holder.setEkranlar({a, b});
    const Json j = records::marshal(holder);
    // ids are given depth-first: the holder 1, its items 2 and 3
    QCOMPARE(j["fields"]["FEkranlar"][0]["id"].get<int>(), 2);
    QCOMPARE(j["fields"]["FEkranlar"][1]["id"].get<int>(), 3);
    QCOMPARE(j["fields"]["FEkranlar"][1]["type"].get<std::string>(), std::string("mobilstokunit.TAcilisEkran"));
    const TAcilisEkranlariki back = records::unmarshal<TAcilisEkranlariki>(j);
    QCOMPARE(back.Ekranlar().size(), 2);
    QCOMPARE(back.Ekranlar()[0].Arama, QString("#YENİ#"));
    QCOMPARE(back.Ekranlar()[1].Resim, QString("FFD8FF"));
}

// The reader skips the unknown FYeniAlan without error. Fields absent from the JSON keep their
// defaults.
void TestRecords::unknownAndMissingFields()
{
    const Json j = Json::parse(R"({"type":"baglantiu.TSonucBilgisi","id":1,
        "fields":{"FADI":"ALİ","FYeniAlan":17}})");
    const TSonucBilgisi s = records::unmarshal<TSonucBilgisi>(j);
    QCOMPARE(s.ADI, QString("ALİ"));
    QCOMPARE(s.MusteriTipi, 1);
    QCOMPARE(s.Version, 1);
}

// Every row must make unmarshal<TSonucBilgisi> throw RecordError. The rows cover a JSON value of
// the wrong kind, a fraction for an integer, 4294967296 for FSirano, a type naming another class,
// no fields object, and a top-level array.
void TestRecords::wrongTypes_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("string for integer") << R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":"5"}})";
    QTest::newRow("fraction for integer") << R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":5.5}})";
    QTest::newRow("number for Boolean") << R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FVarmi":1}})";
    QTest::newRow("number for string") << R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FADI":12}})";
    QTest::newRow("integer overflow") << R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FSirano":4294967296}})";
    QTest::newRow("other class") << R"({"type":"baglantiu.TTusSonuclari","id":1,"fields":{}})";
    QTest::newRow("no fields") << R"({"type":"baglantiu.TSonucBilgisi","id":1})";
    QTest::newRow("not an object") << R"([1,2])";
}

void TestRecords::wrongTypes()
{
    QFETCH(QString, json);
    // The parse succeeds for every row, so only the record reader throws.
    const Json j = Json::parse(json.toStdString());
    QVERIFY_THROWS_EXCEPTION(records::RecordError, records::unmarshal<TSonucBilgisi>(j));
}

// HexCoz reads two digits per byte in either case. A lone trailing digit becomes a byte of its
// own, so "FFD" gives 0xFF, 0x0D and "7" gives 0x07. Empty text gives an empty array.
void TestRecords::hexCoz_data()
{
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("both cases") << QStringLiteral("ffD801") << QByteArray("\xff\xd8\x01", 3);
    QTest::newRow("odd last digit is a byte") << QStringLiteral("FFD") << QByteArray("\xff\x0d", 2);
    QTest::newRow("single digit") << QStringLiteral("7") << QByteArray("\x07", 1);
}

void TestRecords::hexCoz()
{
    QFETCH(QString, metin);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HexCoz(metin), bytes);
}

// Any character outside 0-9, a-f and A-F makes HexCoz throw EConvertError. That holds inside a
// full pair, as a blank, as the lone last digit, or as a non-ASCII letter.
void TestRecords::hexCozRefusesOtherCharacters_data()
{
    QTest::addColumn<QString>("metin");
    QTest::newRow("letter") << QStringLiteral("FFZ1");
    QTest::newRow("blank") << QStringLiteral("FF 1");
    QTest::newRow("odd last non-digit") << QStringLiteral("FFg");
    QTest::newRow("Turkish letter") << QStringLiteral("ğF");
}

void TestRecords::hexCozRefusesOtherCharacters()
{
    QFETCH(QString, metin);
    QVERIFY_THROWS_EXCEPTION(EConvertError, HexCoz(metin));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
