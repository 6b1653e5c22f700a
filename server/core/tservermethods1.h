#pragma once
// The distributor server's remote methods as plain C++: every method of TServerMethods1 with
// its parameters in wire order. Rows and dataset packets come back as a ResultTable, streams as
// bytes with their size in the out parameter, records as the transfer record classes.
//
// This class is only the front: each method hands over to the area that does the work, named
// by the namespace it calls (katalog:: lives in katalog.h/.cpp, and so on). Who may do what is
// decided in erisim.h: the methods without a session record pass the numbers they are given
// through erisim's address rule (erisim::hesap and its kin), which turns a number the caller
// may not see into 0, that is nothing.

#include "erisim.h"
#include "ortak.h"
#include "resulttable.h"
#include "store.h"

#include "remote/records/baglantiu.h"
#include "remote/records/mobilstokunit.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace server {

class TServerMethods1 {
public:
    explicit TServerMethods1(Store &store);

    // Login and session (giris).
    TSonucBilgisi BuyukGetir(const QString &idsi);

    // Catalogue (katalog).
    ResultTable StokAraGetir(const QString &kod, const TSonucBilgisi &bilgi);
    ResultTable YenilerVer2(int carino);
    ResultTable KampanyaliVer2(int cario, int satici);
    QByteArray ResimVer5(int stokno, qint64 &boy);

    // Cart and order (sepet).
    ResultTable SepetVer2(int carino);
    int SepetEkle2(const TSonucBilgisi &bilgim, int carino, int stokno, const QString &barkod,
                   const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, int verenid,
                   int k, double ind2, double ind3, double ind4);
    int SepetGuncelle2(const TSonucBilgisi &bilgim, int carino, int stokno, const QString &barkod,
                       const QString &stokadi, double miktar, double kdv, double fiyat, double ind1,
                       int verenid, int _sepetsirano, double ind2, double ind3, double ind4);
    int SepetSatirSil(const TSonucBilgisi &bilgi, int satirno, const QString &aciklamam);
    int SepetHepsiniSil(const TSonucBilgisi &bilgi);
    void SepetSecimGuncelle(int sirano, int secim);
    ResultTable TeslimVer();
    ResultTable KargoVer();
    ResultTable KargolarVer(int gn);
    bool SiparisKaydet(const TSonucBilgisi &BB, int _carino, int _teslim, int _kargo, const QString &_aciklama,
                       int _verenid, int _kargoyeni);

    // Account history: orders and balances (gecmis), the statement (ekstre).
    ResultTable OncekiSiparisler(int carino);
    ResultTable SiparisAyrintisi2(int carino, int idnosu);
    TSiparisDipAyrinti SiparisAytintisiDip(int carino, int siranosu);
    ResultTable TumSiparislerVer(int carino, int stokno);
    ResultTable CariEkstreVer(int carino);
    ResultTable FaturaGetir(int carino, int idnosu);
    ResultTable FaturaAltGetir(int idnosu);
    ResultTable Tahsilat(int idnosu);
    int SanalposSiranoVer(int idnosu);
    QByteArray SAnalPosPdfVer(int sirano, qint64 &boy);
    ResultTable BakiyelerVer2(int carino);
    int BakiyeDuzenle(const TSonucBilgisi &k, int stokno, int sepetsirano, int siparissirano, double Adet,
                      double Bakiye, const QString &barkod);
    int BakiyeDegistir(const TSonucBilgisi &k, int stokno, int sepetsirano, int siparissirano, double Adet,
                       double Bakiye, const QString &barkod);
    int BakiyeFiyatDegistir(const TSonucBilgisi &k, int stokno, int sepetsirano, int siparissirano, double Adet,
                            double Bakiye, const QString &barkod, double fiyat, double ind);

    // Sales representative tools (temsilci) and reports (raporlar).
    ResultTable CariAra(const TSonucBilgisi &bil, const QString &aranan);
    ResultTable CariSepetVer(const TSonucBilgisi &bil, int n);
    int SepetSayisi(const TSonucBilgisi &bil);
    TTusSonuclari TusSonuclariVer(const TSonucBilgisi &bil);
    QByteArray RaporGetir(int raporno, int bolum, int idno, int carino, const QString &saticiadi, QDate tarih1,
                          QDate tarih2, qint64 &size);
    ResultTable RaporAlinanSiparisler(const TSonucBilgisi &bilgi, QDate tarih1, QDate tarih2);
    ResultTable RaporEnCokSatilanStoklar(const TSonucBilgisi &bilgi, QDate tarih1, QDate tarih2);

    // Content and communication (icerik; the balance and overdue notes: ekstre).
    ResultTable BalonGetir(const TSonucBilgisi &bil);
    QString KayanYaziGetir();
    QByteArray BannerResimVer(qint64 &size);
    QByteArray BannerResimVer2(qint64 &size);
    QByteArray BannerResimVer3(qint64 &size);
    int AcilisReklamAdet();
    std::optional<TAcilisEkran> AcilisREklamVer(int sira);
    TAcilisEkranlariki AcilisEkranlarVer2();
    QString CariDurumVer(int carino);
    QString CariVadeGunGecmismiBul(int carino);
    TMobilCariBilgisi MobilCariBilgisiGetir(int sirano, const QString &_idsi);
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

    Store &store() { return m_store; }
    // Address bindings and the login's guess limit of the wire calls.
    erisim::Bekci &bekci() { return m_bekci; }

    // Today's date for overdue checks and the reports' default day; tests move it.
    void setBugun(QDate d) { m_bugun = d; }
    QDate bugun() const;

private:
    Store &m_store;
    erisim::Bekci m_bekci;
    QDate m_bugun;
};

} // namespace server
