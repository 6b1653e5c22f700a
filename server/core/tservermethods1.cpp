#include "tservermethods1.h"

#include "ekstre.h"
#include "erisim.h"
#include "gecmis.h"
#include "giris.h"
#include "icerik.h"
#include "katalog.h"
#include "raporlar.h"
#include "sepet.h"
#include "temsilci.h"

// Each method hands its wire parameters to its area. Parameters left unnamed here are taken
// from the wire and not used: the server knows them better (the giver is the session's user,
// code, name and VAT come from the catalogue).

namespace server {

TServerMethods1::TServerMethods1(Store &store) : m_store(store) {}

QDate TServerMethods1::bugun() const
{
    return m_bugun.isValid() ? m_bugun : QDate::currentDate();
}

// ---- Login -------------------------------------------------------------------------------

TSonucBilgisi TServerMethods1::BuyukGetir(const QString &idsi)
{
    return erisim::giris([&] { return giris::oturumBilgisi(m_store, idsi); });
}

// ---- Catalogue ---------------------------------------------------------------------------

ResultTable TServerMethods1::StokAraGetir(const QString &kod, const TSonucBilgisi &bilgi)
{
    return katalog::stokAra(m_store, kod, bilgi);
}

ResultTable TServerMethods1::YenilerVer2(int carino)
{
    return katalog::yeniler(m_store, erisim::hesap(m_store, carino));
}

ResultTable TServerMethods1::KampanyaliVer2(int cario, int satici)
{
    return katalog::kampanyalilar(m_store, erisim::hesap(m_store, cario), satici);
}

QByteArray TServerMethods1::ResimVer5(int stokno, qint64 &boy)
{
    return katalog::resim(m_store, stokno, boy);
}

// ---- Cart and order ------------------------------------------------------------------------

ResultTable TServerMethods1::SepetVer2(int carino)
{
    return sepet::satirlar(m_store, erisim::hesap(m_store, carino));
}

int TServerMethods1::SepetEkle2(const TSonucBilgisi &bilgim, int carino, int stokno, const QString & /*barkod*/,
                                const QString & /*stokadi*/, double miktar, double /*kdv*/, double fiyat, double ind1,
                                int /*verenid*/, int k, double ind2, double ind3, double ind4)
{
    return sepet::ekle(m_store, bilgim, carino, stokno, miktar, fiyat, {ind1, ind2, ind3, ind4}, k);
}

int TServerMethods1::SepetGuncelle2(const TSonucBilgisi &bilgim, int carino, int /*stokno*/,
                                    const QString & /*barkod*/, const QString & /*stokadi*/, double miktar,
                                    double /*kdv*/, double fiyat, double ind1, int /*verenid*/, int _sepetsirano,
                                    double ind2, double ind3, double ind4)
{
    return sepet::guncelle(m_store, bilgim, carino, _sepetsirano, miktar, fiyat, {ind1, ind2, ind3, ind4});
}

int TServerMethods1::SepetSatirSil(const TSonucBilgisi &bilgi, int satirno, const QString & /*aciklamam*/)
{
    return sepet::satirSil(m_store, bilgi, satirno);
}

int TServerMethods1::SepetHepsiniSil(const TSonucBilgisi &bilgi)
{
    return sepet::hepsiniSil(m_store, bilgi);
}

void TServerMethods1::SepetSecimGuncelle(int sirano, int secim)
{
    sepet::secimGuncelle(m_store, erisim::sepetSatiriDegisikligi(m_store, sirano), secim);
}

ResultTable TServerMethods1::TeslimVer()
{
    return sepet::turListesi(m_store, QStringLiteral("teslim_turleri"));
}

ResultTable TServerMethods1::KargoVer()
{
    return sepet::turListesi(m_store, QStringLiteral("kargo_turleri"));
}

ResultTable TServerMethods1::KargolarVer(int gn)
{
    return sepet::kargoFirmalari(m_store, gn);
}

bool TServerMethods1::SiparisKaydet(const TSonucBilgisi &BB, int _carino, int _teslim, int _kargo,
                                    const QString &_aciklama, int /*_verenid*/, int _kargoyeni)
{
    return sepet::siparisKaydet(m_store, BB, _carino, _teslim, _kargo, _aciklama, _kargoyeni);
}

// ---- Account history -----------------------------------------------------------------------

ResultTable TServerMethods1::OncekiSiparisler(int carino)
{
    return gecmis::siparisler(m_store, erisim::hesap(m_store, carino));
}

ResultTable TServerMethods1::SiparisAyrintisi2(int carino, int idnosu)
{
    return gecmis::siparisAyrintisi(m_store, erisim::hesap(m_store, carino), idnosu);
}

TSiparisDipAyrinti TServerMethods1::SiparisAytintisiDip(int carino, int siranosu)
{
    return gecmis::siparisNotlari(m_store, carino, erisim::siparis(m_store, siranosu));
}

ResultTable TServerMethods1::TumSiparislerVer(int carino, int stokno)
{
    return gecmis::tumSiparisler(m_store, erisim::hesap(m_store, carino), stokno);
}

ResultTable TServerMethods1::CariEkstreVer(int carino)
{
    return ekstre::hareketler(m_store, erisim::hesap(m_store, carino));
}

ResultTable TServerMethods1::FaturaGetir(int carino, int idnosu)
{
    return ekstre::fatura(m_store, erisim::hesap(m_store, carino), idnosu);
}

ResultTable TServerMethods1::FaturaAltGetir(int idnosu)
{
    return ekstre::faturaAlti(m_store, erisim::hareket(m_store, idnosu));
}

ResultTable TServerMethods1::Tahsilat(int idnosu)
{
    return ekstre::tahsilat(m_store, erisim::hareket(m_store, idnosu));
}

int TServerMethods1::SanalposSiranoVer(int idnosu)
{
    return ekstre::sanalposSirano(m_store, erisim::hareket(m_store, idnosu));
}

QByteArray TServerMethods1::SAnalPosPdfVer(int sirano, qint64 &boy)
{
    return ekstre::sanalposMakbuzu(m_store, erisim::makbuz(m_store, sirano), boy);
}

ResultTable TServerMethods1::BakiyelerVer2(int carino)
{
    return gecmis::bakiyeler(m_store, erisim::hesap(m_store, carino));
}

int TServerMethods1::BakiyeDuzenle(const TSonucBilgisi &k, int stokno, int /*sepetsirano*/, int siparissirano,
                                   double /*Adet*/, double /*Bakiye*/, const QString & /*barkod*/)
{
    return gecmis::bakiyeSil(m_store, k, stokno, siparissirano);
}

int TServerMethods1::BakiyeDegistir(const TSonucBilgisi &k, int stokno, int /*sepetsirano*/, int siparissirano,
                                    double /*Adet*/, double Bakiye, const QString & /*barkod*/)
{
    return gecmis::bakiyeDegistir(m_store, k, stokno, siparissirano, Bakiye);
}

int TServerMethods1::BakiyeFiyatDegistir(const TSonucBilgisi &k, int stokno, int /*sepetsirano*/, int siparissirano,
                                         double /*Adet*/, double /*Bakiye*/, const QString & /*barkod*/, double fiyat,
                                         double ind)
{
    return gecmis::bakiyeFiyatDegistir(m_store, k, stokno, siparissirano, fiyat, ind);
}

// ---- Representatives and reports -----------------------------------------------------------

ResultTable TServerMethods1::CariAra(const TSonucBilgisi &bil, const QString &aranan)
{
    return temsilci::cariAra(m_store, bil, aranan);
}

ResultTable TServerMethods1::CariSepetVer(const TSonucBilgisi &bil, int n)
{
    return temsilci::cariSepetleri(m_store, bil, n);
}

int TServerMethods1::SepetSayisi(const TSonucBilgisi &bil)
{
    return temsilci::sepetSayisi(m_store, bil);
}

TTusSonuclari TServerMethods1::TusSonuclariVer(const TSonucBilgisi &bil)
{
    return temsilci::tusSonuclari(m_store, bil);
}

QByteArray TServerMethods1::RaporGetir(int raporno, int /*bolum*/, int idno, int carino, const QString &saticiadi,
                                       QDate tarih1, QDate tarih2, qint64 &size)
{
    return raporlar::raporGetir(m_store, bugun(), raporno, erisim::kullaniciNumarasi(m_store, idno), carino, saticiadi,
                                tarih1, tarih2, size);
}

ResultTable TServerMethods1::RaporAlinanSiparisler(const TSonucBilgisi &bilgi, QDate tarih1, QDate tarih2)
{
    return raporlar::alinanSiparisler(m_store, bilgi, tarih1, tarih2);
}

ResultTable TServerMethods1::RaporEnCokSatilanStoklar(const TSonucBilgisi &bilgi, QDate tarih1, QDate tarih2)
{
    return raporlar::enCokSatilanlar(m_store, bilgi, tarih1, tarih2);
}

// ---- Content -------------------------------------------------------------------------------

ResultTable TServerMethods1::BalonGetir(const TSonucBilgisi &bil)
{
    return icerik::balonlar(m_store, bil);
}

QString TServerMethods1::KayanYaziGetir()
{
    return icerik::kayanYazi(m_store);
}

QByteArray TServerMethods1::BannerResimVer(qint64 &size)
{
    return icerik::banner(m_store, 1, size);
}

QByteArray TServerMethods1::BannerResimVer2(qint64 &size)
{
    return icerik::banner(m_store, 2, size);
}

QByteArray TServerMethods1::BannerResimVer3(qint64 &size)
{
    return icerik::banner(m_store, 3, size);
}

int TServerMethods1::AcilisReklamAdet()
{
    return icerik::reklamSayisi(m_store);
}

std::optional<TAcilisEkran> TServerMethods1::AcilisREklamVer(int sira)
{
    return icerik::reklam(m_store, sira);
}

TAcilisEkranlariki TServerMethods1::AcilisEkranlarVer2()
{
    return icerik::duyurular(m_store);
}

QString TServerMethods1::CariDurumVer(int carino)
{
    return ekstre::bakiyeYazisi(m_store, erisim::hesap(m_store, carino));
}

QString TServerMethods1::CariVadeGunGecmismiBul(int carino)
{
    return ekstre::vadesiGecmis(m_store, bugun(), erisim::hesap(m_store, carino));
}

TMobilCariBilgisi TServerMethods1::MobilCariBilgisiGetir(int sirano, const QString &_idsi)
{
    return icerik::cariKarti(m_store, erisim::hesap(m_store, sirano), erisim::bilgisayar(m_store, _idsi));
}

int TServerMethods1::MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi,
                                    const QString &adres1, const QString &adres2, const QString &ilce,
                                    const QString &sehir, const QString &telefon, const QString &fax, const QString &vd,
                                    const QString &vn, const QString &yetkili, const QString &kullaniciadi,
                                    const QString &sifre, const QString &mail, const QString &kargoambar)
{
    return icerik::hesapIstegi(m_store, {idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn,
                                         yetkili, kullaniciadi, sifre, mail, kargoambar});
}

int TServerMethods1::MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi,
                                          const QString &adres1, const QString &adres2, const QString &ilce,
                                          const QString &sehir, const QString &telefon, const QString &fax,
                                          const QString &vd, const QString &vn, const QString &yetkili,
                                          const QString &kullaniciadi, const QString &sifre, const QString &mail,
                                          const QString &kargoambar, const QString &konu)
{
    return icerik::mailGonder(m_store,
                              {idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili,
                               kullaniciadi, sifre, mail, kargoambar},
                              konu);
}

} // namespace server
