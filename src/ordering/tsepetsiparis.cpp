// The order-sending half of the cart tab: delivery and cargo types, cargo firms, "Gönder".

#include "tsepetsayfasi.h"

#include "tonaysip.h"
#include "tradiogrubu.h"

#include "platform/services/services.h"
#include "remote/baglanti.h"
#include "remote/sonuclar.h"
#include "remote/tservermethods1client.h"
#include "session/ortak.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// A warning box with only an OK button.
void uyari(const QString &yazi)
{
    MesajGoster(yazi, mtWarning, {mbOK}, mbOK);
}

// Items of a row reader: column 0 the id, column 1 the name.
void doldur(TRadioGrubu &grup, TDBXReader *okuyucu)
{
    // Cleared first, so a null reader or one with no rows leaves an empty group.
    grup.Temizle();
    while (okuyucu && okuyucu->Next())
        grup.Ekle(okuyucu->Value(1).AsString(), okuyucu->Value(0).AsInt32());
}

} // namespace

void TSepetSayfasi::TeslimKargoTurleriYukle()
{
    // A clone opened for these two calls and closed at the end; when it cannot connect, neither
    // group changes.
    std::unique_ptr<TSQLConnection> klon = bagc.Clone();
    if (!BaglantiKur(*klon, 1))
        return;
    {
        // The proxies live in this block so they are destroyed before the clone is closed.
        TServerMethods1Client teslim(klon->DBXConnection());
        doldur(*teslimbox, teslim.TeslimVer());
        // The second delivery type on every showing; the only one when there is one.
        teslimbox->SetItemIndex(teslimbox->Sayi() > 1 ? 1 : teslimbox->Sayi() - 1);
        TServerMethods1Client kargoTurleri(klon->DBXConnection());
        // Cargo types get no preselection; the firms are loaded only when one is chosen.
        doldur(*boxkargo, kargoTurleri.KargoVer());
    }
    klon->Close();
}

void TSepetSayfasi::boxkargoClick()
{
    // The previous firm's warning is cleared; with no type chosen no firms are loaded.
    uyarikargo->clear();
    const int i = boxkargo->ItemIndex();
    if (i >= 0)
        KargoFirmalariYukle(boxkargo->Kimlik(i));
}

void TSepetSayfasi::KargoFirmalariYukle(int kargoTuru)
{
    // Uses the main connection; a null reader throws.
    if (!BaglantiKur(bagc, 1))
        return;
    {
        TServerMethods1Client proxy(bagc.DBXConnection());
        TDBXReader *firmalar = proxy.KargolarVer(kargoTuru);
        if (!firmalar)
            throw EDBXError(QStringLiteral("KargolarVer: no rows"));
        // The firm rows are copied into `kargo`, which the later lookups by ADI search.
        OkuyucuyuKopyala(*firmalar, kargo);
    }
    bagc.Close();
    kargocombo->clear();
    // A blank first entry, so index 0 stands for no firm.
    kargocombo->addItem(QStringLiteral(" "));
    const data::Field &adi = kargo.FieldByName(QStringLiteral("ADI"));
    for (kargo.First(); !kargo.Eof(); kargo.Next())
        kargocombo->addItem(adi.AsString());
    // A count of 2 means exactly one firm: it is chosen and its warning shown; with more, the user
    // must choose.
    if (kargocombo->count() == 2) {
        kargocombo->setCurrentIndex(1);
        kargocomboChange();
    } else {
        kargocombo->setCurrentIndex(-1);
    }
}

void TSepetSayfasi::kargocomboChange()
{
    try {
        // The firm is found by its name in `kargo` and its UYARI text shown; a firm not found, or
        // any error, clears the warning.
        if (kargo.Active()) {
            kargo.First();
            if (kargo.Locate(QStringLiteral("ADI"), kargocombo->currentText())) {
                uyarikargo->setText(kargo.FieldByName(QStringLiteral("UYARI")).AsString());
                return;
            }
        }
        uyarikargo->clear();
    } catch (const std::exception &) {
        uyarikargo->clear();
    }
}

QString TSepetSayfasi::aciklama() const
{
    // The note as a multi-line edit box gives it: lines joined by CR LF.
    return aciklamagir->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Checks in order: a marked line, a delivery type, a cargo type, and a firm found by name in
// `kargo`; the first one missing shows its warning and stops.
void TSepetSayfasi::Button1Click()
{
    if (!SeciliVarmi(sepet)) {
        uyari(QStringLiteral("Gönderilecek Parça Yok "));
        return;
    }
    const int teslim = teslimbox->ItemIndex();
    if (teslim < 0) {
        uyari(QStringLiteral("Lütfen Teslim Durumu Seçiniz !"));
        return;
    }
    const int kargoTuru = boxkargo->ItemIndex();
    if (kargoTuru < 0) {
        uyari(QStringLiteral("Lütfen Kargo Türünü Seçiniz !"));
        return;
    }
    // A firm that is not among the loaded ones counts as none chosen, so no wrong firm is sent.
    const QString firmaAdi = kargocombo->currentText();
    if (kargocombo->currentIndex() <= 0 || !kargo.Active() || !kargo.Locate(QStringLiteral("ADI"), firmaAdi)) {
        uyari(QStringLiteral("Lütfen Kargo  Seçiniz !"));
        kargocombo->setFocus();
        return;
    }
    // Locate left `kargo` on the chosen firm, so its SIRANO is the one sent.
    const int firma = kargo.FieldByName(QStringLiteral("SIRANO")).AsInteger();

    TONAYSIP onay(window());
    onay.Label2->setText(SiparisOzetiYaz({sbilgi.ADI, sbilgi.CariAdi, teslimbox->Metin(teslim),
                                          boxkargo->Metin(kargoTuru), geneltoplaml->text(), firmaAdi, aciklama()}));
    // The confirmation shows the same overdue warning as the tab.
    onay.Label3->setText(lbluyarbakiye->text());
    if (services::current().execModal(onay) != QDialog::Accepted)
        return;
    // Ids, not names, are sent; on success the cart is reloaded and the note cleared.
    if (SiparisGonder(firma, boxkargo->Kimlik(kargoTuru), teslimbox->Kimlik(teslim))) {
        MesajGoster(QStringLiteral("Siparişiniz Gönderildi !"), mtInformation, {mbOK}, mbOK);
        sepetiYukle();
        aciklamagir->clear();
    } else {
        MesajGoster(QStringLiteral("Sipariş Göndermede Hata"), mtError, {mbOK}, mbOK);
    }
}

bool TSepetSayfasi::SiparisGonder(int firma, int kargoTuru, int teslim)
{
    // A copy of the session record goes to the server; not connected gives false without a call.
    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    if (!BaglantiKur(bagc, 1))
        return false;
    bool kaydedildi = false;
    {
        TServerMethods1Client proxy(bagc.DBXConnection());
        kaydedildi = proxy.SiparisKaydet(kopya, sbilgi.CARINO, teslim, kargoTuru, aciklama(), sbilgi.Sirano, firma);
    }
    bagc.Close();
    return kaydedildi;
}
