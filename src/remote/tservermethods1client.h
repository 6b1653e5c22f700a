#pragma once
// The client proxy of the server class TServerMethods1: one method per remote method, with the
// parameters in wire order. Each method's command is created and prepared on its first call
// and kept until the proxy is destroyed.
//
// Ownership: a record passed in is the proxy's (it is taken by value and consumed by the
// call). A returned record, reader or stream belongs to the proxy: it stays valid until the
// same method is called again on this proxy or the proxy is destroyed. A date is the
// platform's date value (days since 1899-12-30) and is sent as the server declares it.

#include "platform/net/dbxclient.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"
#include "remote/records/mobilstokunit.h"
#include "remote/sonuclar.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <string>

class TServerMethods1Client {
public:
    // Raises EDBXError "Connection cannot be nil.  Make sure the connection has been opened."
    // without a connection object.
    explicit TServerMethods1Client(TDBXConnection *ADBXConnection);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

    // Login and session
    TSonucBilgisi *BuyukGetir(const QString &idsi);

    // Catalogue
    QVariant StokAraGetir(const QString &kod, TSonucBilgisi bilgi);
    QVariant YenilerVer2(int carino);
    QVariant KampanyaliVer2(int cario, int satici);
    TStream *ResimVer5(int stokno, qint64 &boy);

    // Cart and order
    QVariant SepetVer2(int carino);
    int SepetEkle2(TSonucBilgisi bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi,
                   double miktar, double kdv, double fiyat, double ind1, int verenid, int k, double ind2, double ind3,
                   double ind4);
    int SepetGuncelle2(TSonucBilgisi bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi,
                       double miktar, double kdv, double fiyat, double ind1, int verenid, int _sepetsirano, double ind2,
                       double ind3, double ind4);
    int SepetSatirSil(TSonucBilgisi bilgi, int satirno, const QString &aciklamam);
    int SepetHepsiniSil(TSonucBilgisi bilgi);
    void SepetSecimGuncelle(int sirano, int secim);
    TDBXReader *TeslimVer();
    TDBXReader *KargoVer();
    TDBXReader *KargolarVer(int gn);
    bool SiparisKaydet(TSonucBilgisi BB, int _carino, int _teslim, int _kargo, const QString &_aciklama, int _verenid,
                       int _kargoyeni);

    // Account history
    TDBXReader *OncekiSiparisler(int carino);
    TDBXReader *SiparisAyrintisi2(int carino, int idnosu);
    TSiparisDipAyrinti *SiparisAytintisiDip(int carino, int siranosu);
    TDBXReader *TumSiparislerVer(int carino, int stokno);
    TDBXReader *CariEkstreVer(int carino);
    TDBXReader *FaturaGetir(int carino, int idnosu);
    TDBXReader *FaturaAltGetir(int idnosu);
    TDBXReader *Tahsilat(int idnosu);
    int SanalposSiranoVer(int idnosu);
    TStream *SAnalPosPdfVer(int sirano, qint64 &boy);
    TDBXReader *BakiyelerVer2(int carino);
    int BakiyeDuzenle(TSonucBilgisi k, int stokno, int sepetsirano, int siparissirano, double Adet, double Bakiye,
                      const QString &barkod);
    int BakiyeDegistir(TSonucBilgisi k, int stokno, int sepetsirano, int siparissirano, double Adet, double Bakiye,
                       const QString &barkod);
    int BakiyeFiyatDegistir(TSonucBilgisi k, int stokno, int sepetsirano, int siparissirano, double Adet,
                            double Bakiye, const QString &barkod, double fiyat, double ind);

    // Sales representative tools
    TDBXReader *CariAra(TSonucBilgisi bil, const QString &aranan);
    TDBXReader *CariSepetVer(TSonucBilgisi bil, int n);
    int SepetSayisi(TSonucBilgisi bil);
    TTusSonuclari *TusSonuclariVer(TSonucBilgisi bil);
    TStream *RaporGetir(int raporno, int bolum, int idno, int carino, const QString &saticiadi, double tarih1,
                        double tarih2, qint64 &size);
    TDBXReader *RaporAlinanSiparisler(TSonucBilgisi bilgi, double tarih1, double tarih2);
    TDBXReader *RaporEnCokSatilanStoklar(TSonucBilgisi bilgi, double tarih1, double tarih2);

    // Content and communication
    TDBXReader *BalonGetir(TSonucBilgisi bil);
    QString KayanYaziGetir();
    TStream *BannerResimVer(qint64 &size);
    TStream *BannerResimVer2(qint64 &size);
    TStream *BannerResimVer3(qint64 &size);
    int AcilisReklamAdet();
    TAcilisEkran *AcilisREklamVer(int sira);
    TAcilisEkranlariki *AcilisEkranlarVer2();
    QString CariDurumVer(int carino);
    QString CariVadeGunGecmismiBul(int carino);
    TMobilCariBilgisi *MobilCariBilgisiGetir(int sirano, const QString &_idsi);
    int MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1,
                       const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon,
                       const QString &fax, const QString &vd, const QString &vn, const QString &yetkili,
                       const QString &kullaniciadi, const QString &sifre, const QString &mail,
                       const QString &kargoambar);
    int MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi,
                             const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir,
                             const QString &telefon, const QString &fax, const QString &vd, const QString &vn,
                             const QString &yetkili, const QString &kullaniciadi, const QString &sifre,
                             const QString &mail, const QString &kargoambar, const QString &konu);

    // One remote method's prepared command and the results of its last call.
    class Komut {
    public:
        std::unique_ptr<net::DbxCommand> komut;
        std::unique_ptr<TDBXReader> okuyucu;
        std::unique_ptr<TStream> akis;
        std::shared_ptr<void> kayit;

        void sonuclariBirak();
        net::DbxCommand &command() { return *komut; }
    };
    // The command of any method of the server by name (without "TServerMethods1."), prepared
    // on first use. The diagnostic command calls methods this way.
    Komut &Cagir(const QString &method);

private:
    TDBXConnection *m_conn;
    std::map<std::string, std::unique_ptr<Komut>> m_komutlar;
};
