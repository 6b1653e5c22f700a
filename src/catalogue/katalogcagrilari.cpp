// The catalogue's remote calls: the stock search and the two tab loads (worker threads), the
// part's picture and the new cart line (main thread).

#include "sepeteekle.h"
#include "tkampanyalisayfasi.h"
#include "tstokayarinti.h"
#include "tstoklistesisayfasi.h"
#include "tyenistoklarsayfasi.h"

#include "platform/dataset/clientdataset.h"
#include "platform/services/mesaj.h"
#include "platform/datasnap/error.h"
#include "platform/net/socket.h"
#include "remote/baglanti.h"
#include "remote/tservermethods1client.h"
#include "session/ortak.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <exception>
#include <memory>
#include <typeinfo>

namespace {

// Suspends a dataset's bound controls for one fill, also when the fill throws.
class KontrollerKapali {
public:
    explicit KontrollerKapali(data::ClientDataSet &ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~KontrollerKapali() { m_ds.EnableControls(); }
    KontrollerKapali(const KontrollerKapali &) = delete;
    KontrollerKapali &operator=(const KontrollerKapali &) = delete;

private:
    data::ClientDataSet &m_ds;
};

// Fills `veri` with the packet `cagri` returns, on a clone of `bagc` opened without a message.
// Returns true when the connection could not be opened; an error of the call propagates.
template <class Cagri>
bool klonlaVeYukle(TSQLConnection &bagc, data::ClientDataSet &veri, int &kayitSayisi, Cagri cagri)
{
    std::unique_ptr<TSQLConnection> klon = bagc.Clone();
    if (!BaglantiKur(*klon, 0))
        return true;
    struct Kapat {
        TSQLConnection &c;
        ~Kapat() { c.Close(); }
    } kapat{*klon};
    TServerMethods1Client proxy(klon->DBXConnection());
    KontrollerKapali kapali(veri);
    PaketiYukle(veri, cagri(proxy), klon->KodSayfasi);
    kayitSayisi = veri.RecordCount();
    SayiAlanlariniBicimle(veri);
    return false;
}

// A picture that cannot be decoded.
class EJPEG : public std::runtime_error {
public:
    EJPEG() : std::runtime_error("JPEG resmi okunamadı") {}
};

// The class name the error box shows before the message.
QString hataSinifi(const std::exception &e)
{
    if (dynamic_cast<const EJPEG *>(&e))
        return QStringLiteral("EJPEG");
    if (dynamic_cast<const net::NetError *>(&e))
        return QStringLiteral("EIdSocketError");
    if (dynamic_cast<const dsnap::RemoteError *>(&e) || dynamic_cast<const dsnap::ProtocolError *>(&e)
        || dynamic_cast<const EDBXError *>(&e))
        return QStringLiteral("TDBXError");
    if (dynamic_cast<const data::DataSetError *>(&e))
        return QStringLiteral("EDatabaseError");
    return QStringLiteral("Exception");
}

} // namespace

bool TStokListesiSayfasi::StokAra(TSQLConnection &bagc, const TSonucBilgisi &sbilgi, const QString &kod,
                                  data::ClientDataSet &stok, int &kayitSayisi)
{
    try {
        int sayi = 0;
        const bool hata = klonlaVeYukle(bagc, stok, sayi, [&](TServerMethods1Client &proxy) {
            TSonucBilgisi kopya;
            kopya.Kopyala(sbilgi);
            return proxy.StokAraGetir(kod, kopya);
        });
        if (hata)
            return true;
        // A result without IND1 is a failed search.
        stok.FieldByName(QStringLiteral("IND1"));
        kayitSayisi = sayi;
        return false;
    } catch (const std::exception &) {
        return true;
    }
}

bool TYeniStoklarSayfasi::YeniStoklariYukle(TSQLConnection &bagc, const TSonucBilgisi &sbilgi,
                                            data::ClientDataSet &veri, int &kayitSayisi)
{
    const int carino = sbilgi.CARINO;
    return klonlaVeYukle(bagc, veri, kayitSayisi,
                         [carino](TServerMethods1Client &proxy) { return proxy.YenilerVer2(carino); });
}

bool TKampanyaliSayfasi::KampanyaliStoklariYukle(TSQLConnection &bagc, const TSonucBilgisi &sbilgi,
                                                 data::ClientDataSet &veri, int &kayitSayisi)
{
    const int carino = sbilgi.CARINO;
    const int tip = sbilgi.MusteriTipi;
    return klonlaVeYukle(bagc, veri, kayitSayisi,
                         [carino, tip](TServerMethods1Client &proxy) { return proxy.KampanyaliVer2(carino, tip); });
}

namespace katalog {

void StokResmiYukle(TSQLConnection &bagc, int stokno, QLabel *Image1)
{
    if (!BaglantiKur(bagc, 1))
        return;
    try {
        QByteArray bytes;
        {
            TServerMethods1Client proxy(bagc.DBXConnection());
            qint64 boy = 0;
            auto *akis = proxy.ResimVer5(stokno, boy);
            bytes = AkisiKopyala(akis, boy);
        }
        if (!bytes.isEmpty()) {
            QImage resim;
            if (!resim.loadFromData(bytes, "JPG"))
                throw EJPEG();
            if (auto *d = Image1 ? qobject_cast<Tstokayarinti *>(Image1->window()) : nullptr)
                d->ResimGoster(QPixmap::fromImage(resim));
            else if (Image1)
                Image1->setPixmap(QPixmap::fromImage(resim));
        }
    } catch (const std::exception &e) {
        ShowMessage(hataSinifi(e) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    bagc.Close();
}

void SepeteSatirGonder(const TKatalogBaglam &b, const data::ClientDataSet &liste, double miktar)
{
    TSonucBilgisi kopya;
    kopya.Kopyala(b.sbilgi);
    // Read before the call: a missing field stops the send before anything reaches the server.
    auto sayi = [&](const char *f) { return liste.FieldByName(QString::fromLatin1(f)).AsFloat(); };
    auto tam = [&](const char *f) { return liste.FieldByName(QString::fromLatin1(f)).AsInteger(); };
    auto yazi = [&](const char *f) { return liste.FieldByName(QString::fromLatin1(f)).AsString(); };
    const int stokno = tam("STOK_STOKNO");
    const QString barkod = yazi("BARKOD");
    const QString adi = yazi("ADI");
    const double kdv = tam("KDV");
    const double fiyat = sayi("FIYAT");
    const double ind1 = sayi("IND1");
    const int k = tam("K");
    const double ind2 = sayi("IND2");
    const double ind3 = sayi("IND3");
    const double ind4 = sayi("IND4");
    if (!BaglantiKur(b.bagc, 1))
        return;
    int sonuc = 0;
    try {
        TServerMethods1Client proxy(b.bagc.DBXConnection());
        sonuc = proxy.SepetEkle2(kopya, b.sbilgi.CARINO, stokno, barkod, adi, miktar, kdv, fiyat, ind1,
                                 b.sbilgi.Sirano, k, ind2, ind3, ind4);
    } catch (...) {
        b.bagc.Close();
        throw;
    }
    b.bagc.Close();
    if (sonuc == 1 && b.sepet)
        b.sepet->SepetiYukle();
}

} // namespace katalog
