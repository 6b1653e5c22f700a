// The wire declarations of every remote method: names, parameter names, order, types and
// directions, and the result. Clients prepare calls from these; none may change. Row results
// are readers (Table/40); the catalogue and the cart go as dataset packets (Variant).

#include "support/veriinsasi.h"

#include "core/yontemkaydi.h"
#include "platform/net/dbxclient.h"
#include "platform/net/server.h"

#include <QtTest>

#include <map>

namespace {

// Pairs a bare method name with the signature text expected for it, so each data row compares
// plain text with plain text.
struct Bildirim {
    // Method name without the class prefix; the test adds "TServerMethods1." before the registry
    // look-up and also uses this name as the data row's name.
    const char *yontem;
    // Expected text exactly as imza() renders it, so spacing, the ", " separator and the " -> "
    // arrow all have to match.
    const char *imza;
};

// "kind name, ... -> result"; out parameters are marked, sub types follow a slash.
const Bildirim kBildirimler[] = {
    {"AcilisEkranlarVer2", "-> JsonValue/40"},
    {"AcilisREklamVer", "Int32 sira -> JsonValue/40"},
    {"AcilisReklamAdet", "-> Int32"},
    {"BakiyeDegistir", "JsonValue/40 k, Int32 stokno, Int32 sepetsirano, Int32 siparissirano, Double Adet, Double Bakiye, WideString barkod -> Int32"},
    {"BakiyeDuzenle", "JsonValue/40 k, Int32 stokno, Int32 sepetsirano, Int32 siparissirano, Double Adet, Double Bakiye, WideString barkod -> Int32"},
    {"BakiyeFiyatDegistir", "JsonValue/40 k, Int32 stokno, Int32 sepetsirano, Int32 siparissirano, Double Adet, Double Bakiye, WideString barkod, Double fiyat, Double ind -> Int32"},
    {"BakiyelerVer2", "Int32 carino -> Table/40"},
    {"BalonGetir", "JsonValue/40 bil -> Table/40"},
    {"BannerResimVer", "out Int64 size -> BinaryBlob/40"},
    {"BannerResimVer2", "out Int64 size -> BinaryBlob/40"},
    {"BannerResimVer3", "out Int64 size -> BinaryBlob/40"},
    {"BuyukGetir", "WideString idsi -> JsonValue/40"},
    {"CariAra", "JsonValue/40 bil, WideString aranan -> Table/40"},
    {"CariDurumVer", "Int32 carino -> WideString"},
    {"CariEkstreVer", "Int32 carino -> Table/40"},
    {"CariSepetVer", "JsonValue/40 bil, Int32 n -> Table/40"},
    {"CariVadeGunGecmismiBul", "Int32 carino -> WideString"},
    {"FaturaAltGetir", "Int32 idnosu -> Table/40"},
    {"FaturaGetir", "Int32 carino, Int32 idnosu -> Table/40"},
    {"KampanyaliVer2", "Int32 cario, Int32 satici -> Variant"},
    {"KargoVer", "-> Table/40"},
    {"KargolarVer", "Int32 gn -> Table/40"},
    {"KayanYaziGetir", "-> WideString"},
    {"MailGonserCari", "WideString idsi, WideString baslik, WideString firmaadi, WideString adres1, WideString adres2, WideString ilce, WideString sehir, WideString telefon, WideString fax, WideString vd, WideString vn, WideString yetkili, WideString kullaniciadi, WideString sifre, WideString mail, WideString kargoambar -> Int32"},
    {"MailGonserCariNormal", "WideString idsi, WideString baslik, WideString firmaadi, WideString adres1, WideString adres2, WideString ilce, WideString sehir, WideString telefon, WideString fax, WideString vd, WideString vn, WideString yetkili, WideString kullaniciadi, WideString sifre, WideString mail, WideString kargoambar, WideString konu -> Int32"},
    {"MobilCariBilgisiGetir", "Int32 sirano, WideString _idsi -> JsonValue/40"},
    {"OncekiSiparisler", "Int32 carino -> Table/40"},
    {"RaporAlinanSiparisler", "JsonValue/40 bilgi, Double tarih1, Double tarih2 -> Table/40"},
    {"RaporEnCokSatilanStoklar", "JsonValue/40 bilgi, Double tarih1, Double tarih2 -> Table/40"},
    {"RaporGetir", "Int32 raporno, Int32 bolum, Int32 idno, Int32 carino, WideString saticiadi, Double tarih1, Double tarih2, out Int64 size -> BinaryBlob/40"},
    {"ResimVer5", "Int32 stokno, out Int64 boy -> BinaryBlob/40"},
    {"SAnalPosPdfVer", "Int32 sirano, out Int64 boy -> BinaryBlob/40"},
    {"SanalposSiranoVer", "Int32 idnosu -> Int32"},
    {"SepetEkle2", "JsonValue/40 bilgim, Int32 carino, Int32 stokno, WideString barkod, WideString stokadi, Double miktar, Double kdv, Double fiyat, Double ind1, Int32 verenid, Int32 k, Double ind2, Double ind3, Double ind4 -> Int32"},
    {"SepetGuncelle2", "JsonValue/40 bilgim, Int32 carino, Int32 stokno, WideString barkod, WideString stokadi, Double miktar, Double kdv, Double fiyat, Double ind1, Int32 verenid, Int32 _sepetsirano, Double ind2, Double ind3, Double ind4 -> Int32"},
    {"SepetHepsiniSil", "JsonValue/40 bilgi -> Int32"},
    {"SepetSatirSil", "JsonValue/40 bilgi, Int32 satirno, WideString aciklamam -> Int32"},
    {"SepetSayisi", "JsonValue/40 bil -> Int32"},
    {"SepetSecimGuncelle", "Int32 sirano, Int32 secim -> none"},
    {"SepetVer2", "Int32 carino -> Variant"},
    {"SiparisAyrintisi2", "Int32 carino, Int32 idnosu -> Table/40"},
    {"SiparisAytintisiDip", "Int32 carino, Int32 siranosu -> JsonValue/40"},
    {"SiparisKaydet", "JsonValue/40 BB, Int32 _carino, Int32 _teslim, Int32 _kargo, WideString _aciklama, Int32 _verenid, Int32 _kargoyeni -> Boolean"},
    {"StokAraGetir", "WideString kod, JsonValue/40 bilgi -> Variant"},
    {"Tahsilat", "Int32 idnosu -> Table/40"},
    {"TeslimVer", "-> Table/40"},
    {"TumSiparislerVer", "Int32 carino, Int32 stokno -> Table/40"},
    {"TusSonuclariVer", "JsonValue/40 bil -> JsonValue/40"},
    {"YenilerVer2", "Int32 carino -> Variant"},
};

// Renders one parameter's type as the name from the map, or as the raw number when the type is not
// in the map, then adds "/sub type" only when the sub type is non-zero. For example, a Table with
// sub type 40 gives "Table/40", and an Int32 with sub type 0 gives "Int32".
QString turAdi(const net::ParamDecl &p)
{
    // Function-local static: the map is built on the first call and reused by every later call.
    static const std::map<std::int32_t, const char *> adlar = {
        {dsnap::dbx::Int32, "Int32"},     {dsnap::dbx::Int64, "Int64"},         {dsnap::dbx::Double, "Double"},
        {dsnap::dbx::WideString, "WideString"}, {dsnap::dbx::JsonValue, "JsonValue"}, {dsnap::dbx::Table, "Table"},
        {dsnap::dbx::BinaryBlob, "BinaryBlob"}, {dsnap::dbx::Variant, "Variant"}, {dsnap::dbx::Boolean, "Boolean"}};
    const auto it = adlar.find(p.dataType);
    // An unlisted type still shows up in the compared text as its number, so a mismatch points at
    // the actual code rather than a wrong name.
    QString ad = it != adlar.end() ? QString::fromLatin1(it->second) : QString::number(p.dataType);
    // A sub type of 0 adds nothing, which is why plain scalars read as "Int32" and "WideString" in
    // the table.
    if (p.subType != 0)
        ad += u'/' + QString::number(p.subType);
    return ad;
}

// Walks the parameters in declared order, so the rendered text keeps the order in which they go on
// the wire. The Return entry is taken out wherever it sits and put after "->". For example,
// ResimVer5's [In Int32 stokno, Out Int64 boy, Return BinaryBlob/40] becomes "Int32 stokno, out
// Int64 boy -> BinaryBlob/40".
QString imza(const net::MethodInfo &m)
{
    QStringList parametreler;
    // Stays "none" when no Return entry exists, which is how a procedure such as
    // SepetSecimGuncelle is written in the table.
    QString sonuc = QStringLiteral("none");
    for (const net::ParamDecl &p : m.params) {
        // If more than one Return entry were present, the last one would be the one shown.
        if (p.direction == dsnap::dbx::Return) {
            sonuc = turAdi(p);
            continue;
        }
        // Only Out and InOut get a prefix; In and any other direction value render with none,
        // matching the unmarked inputs in the table.
        const QString yon = p.direction == dsnap::dbx::Out     ? QStringLiteral("out ")
                            : p.direction == dsnap::dbx::InOut ? QStringLiteral("inout ")
                                                               : QString();
        // Each parameter becomes "[out |inout ]Type[/sub] name", e.g. "out Int64 size".
        parametreler << yon + turAdi(p) + u' ' + QString::fromStdString(p.name);
    }
    // The result part is always present, even for procedures ("-> none").
    const QString ok = QStringLiteral("-> ") + sonuc;
    // With no non-return parameters, the text begins straight at the arrow, e.g. "-> Int32" for
    // AcilisReklamAdet. Otherwise it reads like "Int32 carino -> Table/40".
    return parametreler.isEmpty() ? ok : parametreler.join(QLatin1String(", ")) + u' ' + ok;
}

} // namespace

// Builds the server object and fills one registry in initTestCase, then checks every declared
// method twice: in memory through the registry, and over a real connection through a client-side
// prepare.
class TestYontemKaydi : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::GeciciVeritabani> db;
    // Kept alive for the whole test case together with db; kayit is filled from this object once
    // in initTestCase.
    std::unique_ptr<server::TServerMethods1> yontemler;
    net::MethodRegistry kayit;

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary database comes first because the methods object is built on its store.
        db = std::make_unique<testsupport::GeciciVeritabani>();
        yontemler = std::make_unique<server::TServerMethods1>(db->store());
        // Registration fills kayit from yontemler; every later test reads this same registry.
        server::yontemleriKaydet(kayit, *yontemler);
    }

    // One row per table entry, named by the method, so a failing row names the method whose
    // declaration changed.
    void bildirimler_data()
    {
        QTest::addColumn<QString>("yontem");
        QTest::addColumn<QString>("imza");
        for (const Bildirim &b : kBildirimler)
            QTest::newRow(b.yontem) << QString::fromLatin1(b.yontem) << QString::fromLatin1(b.imza);
    }
    void bildirimler()
    {
        QFETCH(QString, yontem);
        QFETCH(QString, imza);
        // The registry is keyed by the class-qualified name, so the look-up adds the
        // "TServerMethods1." prefix.
        const net::MethodInfo *m = kayit.find("TServerMethods1." + yontem.toStdString());
        // Stops the row before m is dereferenced when the method is not registered at all.
        QVERIFY(m);
        // Checks that the stored name carries the same prefix, not merely that the look-up found
        // something.
        QCOMPARE(QString::fromStdString(m->name), QStringLiteral("TServerMethods1.") + yontem);
        // The leading :: is needed because the local QString named imza from QFETCH hides the
        // function of the same name.
        QCOMPARE(::imza(*m), imza);
    }

    // Nothing is offered beyond the list above.
    void baskaYontemYok() { QCOMPARE(kayit.names().size(), std::size(kBildirimler)); }

    // The descriptors as a client receives them from a prepare: [type, sub type, direction, name].
    void hazirlikYaniti_data()
    {
        QTest::addColumn<QString>("yontem");
        QTest::addColumn<QString>("tanimlar");
        // Each expected string lists the descriptors in the order the prepare returns them,
        // written as "type/sub type/direction name"; in these rows the result comes last under the
        // name ReturnParameter.
        QTest::newRow("reader") << QStringLiteral("BalonGetir") << QStringLiteral("37/40/1 bil, 23/40/4 ReturnParameter");
        QTest::newRow("reader, no parameters") << QStringLiteral("TeslimVer") << QStringLiteral("23/40/4 ReturnParameter");
        // The dataset-packet row carries sub type 0 in both entries, unlike the reader rows with
        // 40.
        QTest::newRow("dataset packet") << QStringLiteral("SepetVer2") << QStringLiteral("6/0/1 carino, 35/0/4 ReturnParameter");
        // The out size sits between the input and the result, matching the declared order in the
        // table above.
        QTest::newRow("stream and out size")
            << QStringLiteral("ResimVer5") << QStringLiteral("6/0/1 stokno, 18/0/2 boy, 33/40/4 ReturnParameter");
        QTest::newRow("record") << QStringLiteral("BuyukGetir") << QStringLiteral("26/0/1 idsi, 37/40/4 ReturnParameter");
        QTest::newRow("plain") << QStringLiteral("KayanYaziGetir") << QStringLiteral("26/0/4 ReturnParameter");
        // A procedure has no ReturnParameter entry at all, only its two inputs.
        QTest::newRow("procedure") << QStringLiteral("SepetSecimGuncelle") << QStringLiteral("6/0/1 sirano, 6/0/1 secim");
    }
    // Unlike bildirimler, this goes over a socket. It starts a server on the registry, opens a
    // client connection on the loopback address, prepares the call and flattens the descriptors
    // the client received.
    void hazirlikYaniti()
    {
        QFETCH(QString, yontem);
        QFETCH(QString, tanimlar);
        // A new server per row, released when the row's function returns.
        net::Server sunucu(kayit);
        sunucu.start();
        net::ConnectionSettings ayar;
        ayar.host = "127.0.0.1";
        // The port is read only after start(), from the running server.
        ayar.port = sunucu.port();
        ayar.properties = {{"DriverName", "DataSnap"}};
        net::DbxConnection baglanti;
        baglanti.open(ayar);
        auto komut = baglanti.createCommand();
        // Only prepare is called; the method itself is never executed in this test.
        komut->prepare("TServerMethods1." + yontem.toStdString());
        QStringList gelen;
        // Each descriptor is flattened to the same "%1/%2/%3 %4" shape as the expected strings,
        // joined with ", ".
        for (const dsnap::ParamDesc &p : komut->parameters())
            gelen << QStringLiteral("%1/%2/%3 %4").arg(p.dataType).arg(p.subType).arg(p.direction).arg(QString::fromStdString(p.name));
        QCOMPARE(gelen.join(QLatin1String(", ")), tanimlar);
    }
};

QTEST_MAIN(TestYontemKaydi)
#include "tst_yontemkaydi.moc"
