/*
 * Each proxy method is one pass through Cagri. Cagir finds or prepares the method's command by
 * name, and Cagri sets the arguments at ordinals 0, 1, 2… in the order they are streamed. Then
 * calistir checks that count against the server's declaration and executes, and one getter reads
 * the result at the ordinal after the last argument. Each Komut keeps the reader, stream or record
 * of its last call, and building a Cagri releases them first, so a pointer from an earlier call of
 * the same method dies when that method is called again. Out parameters are sent as null and read
 * back after execution.
 */
#include "remote/tservermethods1client.h"

#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/net/dbxclient.h"
#include "remote/records/records.h"

#include <optional>
#include <vector>

using dsnap::Value;

// The command stays prepared; only the last call's results go, and any pointer handed out for them
// is invalid afterwards.
void TServerMethods1Client::Komut::sonuclariBirak()
{
    okuyucu.reset();
    akis.reset();
    kayit.reset();
}

namespace {

// An out parameter of the proxy method (the announced byte count of a stream).
struct Out64 {
    // Receives the server's value after execution; the proxy method's caller owns it.
    qint64 *target;
};

// The arguments of one call, set by ordinal in wire order, then the call and its results.
class Cagri {
public:
    // Releasing here, before any argument is set, means this method's previous results are gone
    // even when the new call then throws.
    Cagri(TServerMethods1Client::Komut &k) : m_k(k) { m_k.sonuclariBirak(); }

    // An int goes out widened to a 64-bit integer, the kind tamsayi and the out parameters read
    // back.
    Cagri &operator<<(int v) { return set(Value(std::int64_t(v))); }
    Cagri &operator<<(double v) { return set(Value(v)); }
    Cagri &operator<<(const QString &v) { return set(Value(v.toStdU16String())); }
    // An out parameter takes the next slot like any argument, sent as a null value; its ordinal is
    // kept so calistir can read the server's value from the same slot.
    Cagri &operator<<(Out64 o)
    {
        m_outs.emplace_back(m_next, o.target);
        return set(Value());
    }
    // The record takes the next ordinal like the << arguments, so its place among them is simply
    // where the call stands in the chain.
    template <class R>
    Cagri &kayit(R r)
    {
        // The record is consumed: marshalled, then gone with this call.
        return set(Value(records::marshal(r)));
    }

    // hasReturn is false only for a method that returns nothing; with true the server must declare
    // one slot after the arguments for the result.
    void calistir(bool hasReturn)
    {
        net::DbxCommand &c = m_k.command();
        // Example: SepetSatirSil sets the record, satirno and aciklamam (m_next is 3) and has a
        // result, so the server must declare 4 parameters.
        const std::size_t expected = std::size_t(m_next) + (hasReturn ? 1 : 0);
        // Checked before execute, so a mismatch never runs the remote method; arguments that set
        // dropped for lying beyond the declared count are reported here as well.
        if (c.parameters().size() != expected)
            throw EDBXError(QStringLiteral("%1: the server declares %2 parameters, the client has %3")
                                .arg(QString::fromStdString(c.text()))
                                .arg(c.parameters().size())
                                .arg(expected));
        c.execute();
        // Read only after execute; a value that is not a 64-bit integer, null included, leaves 0
        // in the target.
        for (const auto &[ordinal, target] : m_outs) {
            const Value v = c.value(ordinal);
            *target = std::holds_alternative<std::int64_t>(v) ? qint64(std::get<std::int64_t>(v)) : 0;
        }
    }

    // The result's ordinal is the one after the last argument or out parameter, e.g. 2 for
    // ResimVer5 (stokno at 0, boy at 1).
    int donus() const { return m_next; }

    // A 64-bit integer is narrowed to int, null gives 0, any other kind throws.
    int tamsayi()
    {
        const Value v = m_k.command().value(donus());
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return int(*i);
        if (dsnap::isNull(v))
            return 0;
        throw EDBXError(QStringLiteral("The result of %1 is not an integer").arg(ad()));
    }
    // Null gives false; a value of any other kind throws.
    bool mantik()
    {
        const Value v = m_k.command().value(donus());
        if (const auto *b = std::get_if<bool>(&v))
            return *b;
        if (dsnap::isNull(v))
            return false;
        throw EDBXError(QStringLiteral("The result of %1 is not a Boolean").arg(ad()));
    }
    // Null gives an empty string; a non-string value throws.
    QString metin()
    {
        const Value v = m_k.command().value(donus());
        if (const auto *s = std::get_if<std::u16string>(&v))
            return QString::fromStdU16String(*s);
        if (dsnap::isNull(v))
            return {};
        throw EDBXError(QStringLiteral("The result of %1 is not a string").arg(ad()));
    }
    // A packet and a stream both come back as their bytes in a byte-array variant; null gives an
    // invalid QVariant, which PaketiYukle takes as closing the dataset.
    QVariant paket()
    {
        const Value v = m_k.command().value(donus());
        if (const auto *p = std::get_if<dsnap::Packet>(&v))
            return QByteArray(p->bytes.data(), qsizetype(p->bytes.size()));
        if (const auto *s = std::get_if<dsnap::Stream>(&v))
            return QByteArray(s->bytes.data(), qsizetype(s->bytes.size()));
        if (dsnap::isNull(v))
            return {};
        throw EDBXError(QStringLiteral("The result of %1 is not a dataset packet").arg(ad()));
    }
    // The wrapper is kept in the Komut, so it lives until this method is called again or the proxy
    // is destroyed; with no reader nothing is stored and nullptr is returned.
    TDBXReader *okuyucu()
    {
        net::DbxReader *r = m_k.command().reader(donus());
        if (!r)
            return nullptr;
        m_k.okuyucu = std::make_unique<TDBXReader>(*r);
        return m_k.okuyucu.get();
    }
    // Same ownership as okuyucu, for a stream result.
    TStream *akis()
    {
        net::DbxStream *s = m_k.command().stream(donus());
        if (!s)
            return nullptr;
        m_k.akis = std::make_unique<TStream>(*s);
        return m_k.akis.get();
    }
    // Null gives nullptr; a JSON value is unmarshalled into a new R that the Komut keeps through a
    // shared_ptr<void>, which still destroys it as an R.
    template <class R>
    R *kayitSonucu()
    {
        const Value v = m_k.command().value(donus());
        if (dsnap::isNull(v))
            return nullptr;
        const auto *j = std::get_if<dsnap::Json>(&v);
        if (!j)
            throw EDBXError(QStringLiteral("The result of %1 is not an object").arg(ad()));
        auto r = std::make_shared<R>(records::unmarshal<R>(*j));
        m_k.kayit = r;
        return r.get();
    }

private:
    // A value past the declared parameter count is dropped but still counted, so calistir reports
    // the mismatch rather than the write going out of range.
    Cagri &set(Value v)
    {
        net::DbxCommand &c = m_k.command();
        if (std::size_t(m_next) < c.parameters().size())
            c.setValue(m_next, std::move(v));
        ++m_next;
        return *this;
    }
    QString ad() const { return QString::fromStdString(m_k.komut->text()); }

    TServerMethods1Client::Komut &m_k;
    // Next ordinal to fill; once the arguments are set, also the result's ordinal.
    int m_next = 0;
    // One ordinal and target pair per Out64, in the order streamed.
    std::vector<std::pair<int, qint64 *>> m_outs;
};

} // namespace

TServerMethods1Client::TServerMethods1Client(TDBXConnection *ADBXConnection) : m_conn(ADBXConnection)
{
    // Only a null pointer is rejected; whether the connection is open is not looked at here.
    if (!m_conn)
        throw EDBXError(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

// Commands close before the connection they were made on; their results go with them.
TServerMethods1Client::~TServerMethods1Client() = default;

// operator[] inserts an empty slot on a name's first lookup, filled below.
TServerMethods1Client::Komut &TServerMethods1Client::Cagir(const QString &method)
{
    const std::string name = method.toStdString();
    auto &slot = m_komutlar[name];
    // If createCommand or prepare throws, the slot stays empty and the next call of the method
    // starts over.
    if (!slot) {
        auto k = std::make_unique<Komut>();
        k->komut = m_conn->dbx().createCommand();
        k->komut->prepare("TServerMethods1." + name);
        slot = std::move(k);
    } else if (!slot->komut->isCurrent() && m_conn->dbx().isOpen()) {
        // The connection was opened again since: its commands are new ones.
        slot->sonuclariBirak();
        // The Komut object itself is kept, so a reference Cagir returned earlier still refers to
        // this method's command.
        slot->komut->prepare("TServerMethods1." + name);
    }
    return *slot;
}

// __func__ is the bare name of the enclosing member function, so each method calls the remote
// method of its own C++ name; renaming a method changes which server method it calls.
#define KOMUT Cagri c(Cagir(QString::fromLatin1(__func__)))

namespace {

// The shapes several methods share.
TDBXReader *okuyucuIle(TServerMethods1Client &p, const char *ad, std::initializer_list<int> args)
{
    // The name is passed in because __func__ here would be the helper's own; each int goes out in
    // list order, and an empty list sends none, leaving the reader result at ordinal 0.
    Cagri c(p.Cagir(QString::fromLatin1(ad)));
    for (int a : args)
        c << a;
    c.calistir(true);
    return c.okuyucu();
}

// For methods whose only parameter is the out byte count: size at ordinal 0, the stream result at
// 1.
TStream *bannerIle(TServerMethods1Client &p, const char *ad, qint64 &size)
{
    Cagri c(p.Cagir(QString::fromLatin1(ad)));
    c << Out64{&size};
    c.calistir(true);
    return c.akis();
}

// Shared by BakiyeDuzenle and BakiyeDegistir: record at 0, the six arguments at 1 to 6 and the
// integer result at 7, so the server must declare 8 parameters.
int bakiyeIle(TServerMethods1Client &p, const char *ad, TSonucBilgisi k, int stokno, int sepetsirano,
              int siparissirano, double Adet, double Bakiye, const QString &barkod)
{
    Cagri c(p.Cagir(QString::fromLatin1(ad)));
    c.kayit(std::move(k));
    c << stokno << sepetsirano << siparissirano << Adet << Bakiye << barkod;
    c.calistir(true);
    return c.tamsayi();
}

} // namespace

TSonucBilgisi *TServerMethods1Client::BuyukGetir(const QString &idsi)
{
    KOMUT;
    c << idsi;
    c.calistir(true);
    return c.kayitSonucu<TSonucBilgisi>();
}

// Here the record follows kod, at ordinal 1, so the order of these two statements is the wire
// order; the packet result is at 2.
QVariant TServerMethods1Client::StokAraGetir(const QString &kod, TSonucBilgisi bilgi)
{
    KOMUT;
    c << kod;
    c.kayit(std::move(bilgi));
    c.calistir(true);
    return c.paket();
}

QVariant TServerMethods1Client::YenilerVer2(int carino)
{
    KOMUT;
    c << carino;
    c.calistir(true);
    return c.paket();
}

QVariant TServerMethods1Client::KampanyaliVer2(int cario, int satici)
{
    KOMUT;
    c << cario << satici;
    c.calistir(true);
    return c.paket();
}

// boy is filled from ordinal 1 only after execute, and with 0 unless the server sent a 64-bit
// integer; the stream is the result at 2.
TStream *TServerMethods1Client::ResimVer5(int stokno, qint64 &boy)
{
    KOMUT;
    c << stokno << Out64{&boy};
    c.calistir(true);
    return c.akis();
}

QVariant TServerMethods1Client::SepetVer2(int carino)
{
    KOMUT;
    c << carino;
    c.calistir(true);
    return c.paket();
}

int TServerMethods1Client::SepetEkle2(TSonucBilgisi bilgim, int carino, int stokno, const QString &barkod,
                                      const QString &stokadi, double miktar, double kdv, double fiyat, double ind1,
                                      int verenid, int k, double ind2, double ind3, double ind4)
{
    // Record at 0, then 13 arguments at 1 to 13; the result is at 14, so 15 declared parameters
    // are expected.
    KOMUT;
    c.kayit(std::move(bilgim));
    c << carino << stokno << barkod << stokadi << miktar << kdv << fiyat << ind1 << verenid << k << ind2 << ind3 << ind4;
    c.calistir(true);
    return c.tamsayi();
}

int TServerMethods1Client::SepetGuncelle2(TSonucBilgisi bilgim, int carino, int stokno, const QString &barkod,
                                          const QString &stokadi, double miktar, double kdv, double fiyat, double ind1,
                                          int verenid, int _sepetsirano, double ind2, double ind3, double ind4)
{
    KOMUT;
    c.kayit(std::move(bilgim));
    c << carino << stokno << barkod << stokadi << miktar << kdv << fiyat << ind1 << verenid << _sepetsirano << ind2
      << ind3 << ind4;
    c.calistir(true);
    return c.tamsayi();
}

int TServerMethods1Client::SepetSatirSil(TSonucBilgisi bilgi, int satirno, const QString &aciklamam)
{
    KOMUT;
    c.kayit(std::move(bilgi));
    c << satirno << aciklamam;
    c.calistir(true);
    return c.tamsayi();
}

int TServerMethods1Client::SepetHepsiniSil(TSonucBilgisi bilgi)
{
    KOMUT;
    c.kayit(std::move(bilgi));
    c.calistir(true);
    return c.tamsayi();
}

// No result: calistir(false) expects exactly these two parameters, and nothing is read back.
void TServerMethods1Client::SepetSecimGuncelle(int sirano, int secim)
{
    KOMUT;
    c << sirano << secim;
    c.calistir(false);
}

TDBXReader *TServerMethods1Client::TeslimVer()
{
    return okuyucuIle(*this, "TeslimVer", {});
}

TDBXReader *TServerMethods1Client::KargoVer()
{
    return okuyucuIle(*this, "KargoVer", {});
}

TDBXReader *TServerMethods1Client::KargolarVer(int gn)
{
    return okuyucuIle(*this, "KargolarVer", {gn});
}

bool TServerMethods1Client::SiparisKaydet(TSonucBilgisi BB, int _carino, int _teslim, int _kargo,
                                          const QString &_aciklama, int _verenid, int _kargoyeni)
{
    KOMUT;
    c.kayit(std::move(BB));
    c << _carino << _teslim << _kargo << _aciklama << _verenid << _kargoyeni;
    c.calistir(true);
    return c.mantik();
}

TDBXReader *TServerMethods1Client::OncekiSiparisler(int carino)
{
    return okuyucuIle(*this, "OncekiSiparisler", {carino});
}

TDBXReader *TServerMethods1Client::SiparisAyrintisi2(int carino, int idnosu)
{
    return okuyucuIle(*this, "SiparisAyrintisi2", {carino, idnosu});
}

// A null result gives nullptr rather than an empty record.
TSiparisDipAyrinti *TServerMethods1Client::SiparisAytintisiDip(int carino, int siranosu)
{
    KOMUT;
    c << carino << siranosu;
    c.calistir(true);
    return c.kayitSonucu<TSiparisDipAyrinti>();
}

TDBXReader *TServerMethods1Client::TumSiparislerVer(int carino, int stokno)
{
    return okuyucuIle(*this, "TumSiparislerVer", {carino, stokno});
}

TDBXReader *TServerMethods1Client::CariEkstreVer(int carino)
{
    return okuyucuIle(*this, "CariEkstreVer", {carino});
}

TDBXReader *TServerMethods1Client::FaturaGetir(int carino, int idnosu)
{
    return okuyucuIle(*this, "FaturaGetir", {carino, idnosu});
}

TDBXReader *TServerMethods1Client::FaturaAltGetir(int idnosu)
{
    return okuyucuIle(*this, "FaturaAltGetir", {idnosu});
}

TDBXReader *TServerMethods1Client::Tahsilat(int idnosu)
{
    return okuyucuIle(*this, "Tahsilat", {idnosu});
}

int TServerMethods1Client::SanalposSiranoVer(int idnosu)
{
    KOMUT;
    c << idnosu;
    c.calistir(true);
    return c.tamsayi();
}

TStream *TServerMethods1Client::SAnalPosPdfVer(int sirano, qint64 &boy)
{
    KOMUT;
    c << sirano << Out64{&boy};
    c.calistir(true);
    return c.akis();
}

TDBXReader *TServerMethods1Client::BakiyelerVer2(int carino)
{
    return okuyucuIle(*this, "BakiyelerVer2", {carino});
}

int TServerMethods1Client::BakiyeDuzenle(TSonucBilgisi k, int stokno, int sepetsirano, int siparissirano, double Adet,
                                         double Bakiye, const QString &barkod)
{
    return bakiyeIle(*this, "BakiyeDuzenle", std::move(k), stokno, sepetsirano, siparissirano, Adet, Bakiye, barkod);
}

int TServerMethods1Client::BakiyeDegistir(TSonucBilgisi k, int stokno, int sepetsirano, int siparissirano, double Adet,
                                          double Bakiye, const QString &barkod)
{
    return bakiyeIle(*this, "BakiyeDegistir", std::move(k), stokno, sepetsirano, siparissirano, Adet, Bakiye, barkod);
}

int TServerMethods1Client::BakiyeFiyatDegistir(TSonucBilgisi k, int stokno, int sepetsirano, int siparissirano,
                                               double Adet, double Bakiye, const QString &barkod, double fiyat,
                                               double ind)
{
    // The bakiyeIle shape plus fiyat and ind, so the result moves to ordinal 9 and 10 parameters
    // are expected.
    KOMUT;
    c.kayit(std::move(k));
    c << stokno << sepetsirano << siparissirano << Adet << Bakiye << barkod << fiyat << ind;
    c.calistir(true);
    return c.tamsayi();
}

TDBXReader *TServerMethods1Client::CariAra(TSonucBilgisi bil, const QString &aranan)
{
    KOMUT;
    c.kayit(std::move(bil));
    c << aranan;
    c.calistir(true);
    return c.okuyucu();
}

TDBXReader *TServerMethods1Client::CariSepetVer(TSonucBilgisi bil, int n)
{
    KOMUT;
    c.kayit(std::move(bil));
    c << n;
    c.calistir(true);
    return c.okuyucu();
}

int TServerMethods1Client::SepetSayisi(TSonucBilgisi bil)
{
    KOMUT;
    c.kayit(std::move(bil));
    c.calistir(true);
    return c.tamsayi();
}

TTusSonuclari *TServerMethods1Client::TusSonuclariVer(TSonucBilgisi bil)
{
    KOMUT;
    c.kayit(std::move(bil));
    c.calistir(true);
    return c.kayitSonucu<TTusSonuclari>();
}

TStream *TServerMethods1Client::RaporGetir(int raporno, int bolum, int idno, int carino, const QString &saticiadi,
                                           double tarih1, double tarih2, qint64 &size)
{
    // Seven arguments at 0 to 6, the out size at 7, the stream result at 8.
    KOMUT;
    c << raporno << bolum << idno << carino << saticiadi << tarih1 << tarih2 << Out64{&size};
    c.calistir(true);
    return c.akis();
}

TDBXReader *TServerMethods1Client::RaporAlinanSiparisler(TSonucBilgisi bilgi, double tarih1, double tarih2)
{
    KOMUT;
    c.kayit(std::move(bilgi));
    c << tarih1 << tarih2;
    c.calistir(true);
    return c.okuyucu();
}

TDBXReader *TServerMethods1Client::RaporEnCokSatilanStoklar(TSonucBilgisi bilgi, double tarih1, double tarih2)
{
    KOMUT;
    c.kayit(std::move(bilgi));
    c << tarih1 << tarih2;
    c.calistir(true);
    return c.okuyucu();
}

TDBXReader *TServerMethods1Client::BalonGetir(TSonucBilgisi bil)
{
    KOMUT;
    c.kayit(std::move(bil));
    c.calistir(true);
    return c.okuyucu();
}

QString TServerMethods1Client::KayanYaziGetir()
{
    // No arguments, so the string result is at ordinal 0.
    KOMUT;
    c.calistir(true);
    return c.metin();
}

TStream *TServerMethods1Client::BannerResimVer(qint64 &size) { return bannerIle(*this, "BannerResimVer", size); }

TStream *TServerMethods1Client::BannerResimVer2(qint64 &size) { return bannerIle(*this, "BannerResimVer2", size); }

TStream *TServerMethods1Client::BannerResimVer3(qint64 &size) { return bannerIle(*this, "BannerResimVer3", size); }

int TServerMethods1Client::AcilisReklamAdet()
{
    KOMUT;
    c.calistir(true);
    return c.tamsayi();
}

TAcilisEkran *TServerMethods1Client::AcilisREklamVer(int sira)
{
    KOMUT;
    c << sira;
    c.calistir(true);
    return c.kayitSonucu<TAcilisEkran>();
}

TAcilisEkranlariki *TServerMethods1Client::AcilisEkranlarVer2()
{
    KOMUT;
    c.calistir(true);
    return c.kayitSonucu<TAcilisEkranlariki>();
}

QString TServerMethods1Client::CariDurumVer(int carino)
{
    KOMUT;
    c << carino;
    c.calistir(true);
    return c.metin();
}

QString TServerMethods1Client::CariVadeGunGecmismiBul(int carino)
{
    KOMUT;
    c << carino;
    c.calistir(true);
    return c.metin();
}

TMobilCariBilgisi *TServerMethods1Client::MobilCariBilgisiGetir(int sirano, const QString &_idsi)
{
    KOMUT;
    c << sirano << _idsi;
    c.calistir(true);
    return c.kayitSonucu<TMobilCariBilgisi>();
}

int TServerMethods1Client::MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi,
                                          const QString &adres1, const QString &adres2, const QString &ilce,
                                          const QString &sehir, const QString &telefon, const QString &fax,
                                          const QString &vd, const QString &vn, const QString &yetkili,
                                          const QString &kullaniciadi, const QString &sifre, const QString &mail,
                                          const QString &kargoambar)
{
    // Sixteen strings at ordinals 0 to 15; the result is at 16.
    KOMUT;
    c << idsi << baslik << firmaadi << adres1 << adres2 << ilce << sehir << telefon << fax << vd << vn << yetkili
      << kullaniciadi << sifre << mail << kargoambar;
    c.calistir(true);
    return c.tamsayi();
}

int TServerMethods1Client::MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi,
                                                const QString &adres1, const QString &adres2, const QString &ilce,
                                                const QString &sehir, const QString &telefon, const QString &fax,
                                                const QString &vd, const QString &vn, const QString &yetkili,
                                                const QString &kullaniciadi, const QString &sifre,
                                                const QString &mail, const QString &kargoambar, const QString &konu)
{
    // The same strings as MailGonserCari with konu appended at 16, so the result moves to 17.
    KOMUT;
    c << idsi << baslik << firmaadi << adres1 << adres2 << ilce << sehir << telefon << fax << vd << vn << yetkili
      << kullaniciadi << sifre << mail << kargoambar << konu;
    c.calistir(true);
    return c.tamsayi();
}
