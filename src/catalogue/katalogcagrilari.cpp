// The catalogue's remote calls: the stock search, the two tab loads and the part's picture
// (worker threads), the new cart line (main thread).

#include "kodeslesmesi.h"
#include "sepeteekle.h"
#include "tkampanyalisayfasi.h"
#include "tstokayarinti.h"
#include "tstoklistesisayfasi.h"
#include "tyenistoklarsayfasi.h"

#include "platform/dataset/clientdataset.h"
#include "platform/widgets/pictures.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <exception>
#include <memory>

namespace {

// Fills `veri` with the packet `cagri` returns, over the load's clone opened without a message.
// Returns true when the connection could not be opened; an error of the call propagates.
template <class Cagri>
bool paketiYukle(TSQLConnection &klon, data::ClientDataSet &veri, int &kayitSayisi, Cagri cagri)
{
    // UzakCagri runs the lambda only once the clone is open and returns whether it opened. The
    // result is inverted so that true means failure, which is the sense the page loaders use.
    const bool acildi = UzakCagri(klon, Acilis::Sessiz, [&](TServerMethods1Client &proxy) {
        data::DisabledControls kapali(veri);
        PaketiYukle(veri, cagri(proxy), klon.KodSayfasi);
        // The count is read right after the packet is loaded and before the number fields are
        // formatted.
        kayitSayisi = veri.RecordCount();
        SayiAlanlariniBicimle(veri);
    });
    return !acildi;
}

} // namespace

bool TStokListesiSayfasi::StokAra(TSQLConnection &klon, const TSonucBilgisi &sbilgi, const QString &kod,
                                  data::ClientDataSet &stok, int &kayitSayisi)
{
    try {
        int sayi = 0;
        // `hata` is true only when the clone could not be opened. An error raised by the call
        // itself is caught below and also gives true.
        const bool hata = paketiYukle(klon, stok, sayi, [&](TServerMethods1Client &proxy) {
            // The session record is copied inside the call, so the proxy is given a copy and never
            // the caller's `sbilgi`.
            TSonucBilgisi kopya;
            kopya.Kopyala(sbilgi);
            return proxy.StokAraGetir(kod, kopya);
        });
        if (hata)
            return true;
        // A result without IND1 is a failed search.
        stok.FieldByName(QStringLiteral("IND1"));
        // The caller's count is written only after a successful search with IND1 present. On any
        // failure it keeps its old value.
        kayitSayisi = sayi;
        return false;
    } catch (const std::exception &) {
        return true;
    }
}

bool TYeniStoklarSayfasi::YeniStoklariYukle(TSQLConnection &klon, const TSonucBilgisi &sbilgi,
                                            data::ClientDataSet &veri, int &kayitSayisi)
{
    const int carino = sbilgi.CARINO;
    return paketiYukle(klon, veri, kayitSayisi,
                         [carino](TServerMethods1Client &proxy) { return proxy.YenilerVer2(carino); });
}

// Unlike StokAra there is no try block here or in YeniStoklariYukle, so an error of the call
// reaches the caller.
bool TKampanyaliSayfasi::KampanyaliStoklariYukle(TSQLConnection &klon, const TSonucBilgisi &sbilgi,
                                                 data::ClientDataSet &veri, int &kayitSayisi)
{
    const int carino = sbilgi.CARINO;
    const int tip = sbilgi.MusteriTipi;
    return paketiYukle(klon, veri, kayitSayisi,
                         [carino, tip](TServerMethods1Client &proxy) { return proxy.KampanyaliVer2(carino, tip); });
}

namespace katalog {

// The clone is held in a shared_ptr that the worker lambda captures, so it lives until the fetch
// ends even though the constructor returns at once.
StokResmi::StokResmi(TSQLConnection &bagc, int stokno, const QWidget *pencere)
{
    // Cloned here, on the thread that owns the connection.
    std::shared_ptr<TSQLConnection> klon = bagc.Clone();
    // Without an owner window, the application's pixel ratio is used to size the picture.
    const qreal oran = pencere ? pencere->devicePixelRatioF() : qApp->devicePixelRatio();
    // A future from std::async with launch::async waits in its destructor. If goster is never
    // called, destroying the StokResmi blocks until the fetch ends.
    m_is = std::async(std::launch::async, [klon, stokno, oran] {
        return getir(*klon, stokno, Tstokayarinti::resimAlani(), oran);
    });
}

StokResmi::Sonuc StokResmi::getir(TSQLConnection &klon, int stokno, QSize alan, qreal oran)
{
    Sonuc s;
    try {
        QByteArray bytes;
        // A false return means the clone did not open, which is reported as Baglanamadi rather
        // than as an error.
        if (!UzakCagri(klon, Acilis::Sessiz, [&](TServerMethods1Client &proxy) {
                qint64 boy = 0;
                auto *akis = proxy.ResimVer5(stokno, boy);
                bytes = AkisiKopyala(akis, boy);
            })) {
            s.durum = Sonuc::Durum::Baglanamadi;
            return s;
        }
        // An empty stream leaves the default outcome Yok: the part has no picture and the
        // placeholder stays.
        if (bytes.isEmpty())
            return s;
        QImage resim;
        // Bytes that do not decode as JPG are treated as an error, not as a missing picture.
        if (!resim.loadFromData(bytes, "JPG"))
            throw EJPEG();
        s.resim = widgets::fittedImage(resim, alan, oran);
        s.durum = Sonuc::Durum::Var;
    } catch (const std::exception &e) {
        s.durum = Sonuc::Durum::Hata;
        s.hata = SinifliHataMetni(e);
    }
    return s;
}

void StokResmi::goster(Tstokayarinti &d)
{
    // get() leaves the future invalid, so a second call returns here without showing anything.
    if (!m_is.valid())
        return;
    // Blocks the main thread until the worker has finished.
    const Sonuc s = m_is.get();
    switch (s.durum) {
    case Sonuc::Durum::Var: d.ResimGoster(s.resim); break;
    case Sonuc::Durum::Baglanamadi: BaglantiKurulamiyorGoster(); break;
    case Sonuc::Durum::Hata: ShowMessage(s.hata); break;
    case Sonuc::Durum::Yok: break;
    }
}

bool SepeteSatirGonder(const TKatalogBaglam &b, const data::ClientDataSet &liste, double miktar)
{
    int sonuc = 0;
    // The connection is opened with Acilis::Bildir, unlike the silent loads. A failed opening
    // returns false before the cart is reloaded or any error box below is shown.
    if (!UzakCagri(b.bagc, Acilis::Bildir,
                   [&](TServerMethods1Client &proxy) { sonuc = SepeteEkleCagrisi(proxy, b.sbilgi, liste, miktar); }))
        return false;
    // Only the answer 1 counts as added. Any other value, 0 included, shows the error box and
    // leaves the dialog open.
    if (sonuc != 1) {
        MesajGoster(QStringLiteral("Ürün sepete eklenemedi !"), mtError, {mbOK}, mbOK);
        return false;
    }
    // Without a cart interface the line is still sent, but nothing is reloaded.
    if (b.sepet)
        b.sepet->SepetiYukle();
    return true;
}

} // namespace katalog
