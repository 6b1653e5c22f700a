/*
 * Builds and drives the order panel: delivery-type and cargo-type radio groups, a cargo-firm combo
 * with its warning label, a note box, the totals panel and a column of three buttons.
 * TeslimKargoTurleriYukle fills both radio groups from the server. A click on a cargo type loads
 * that type's firms into the kargo dataset and the combo, and the combo then shows the chosen
 * firm's UYARI text. Button1Click checks the cart and the choices, shows a TONAYSIP confirmation
 * with the summary, and SiparisGonder sends a copy of the session record. The kargo dataset is the
 * shared state: the combo's warning and the send step both locate the firm by its ADI there.
 */
#include "tsiparispaneli.h"

#include "tonaysip.h"
#include "tradiogrubu.h"

#include "platform/services/services.h"
#include "platform/widgets/theme.h"
#include "remote/sonuclar.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"
#include "session/ttoplampaneli.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows a warning box with only an OK button.
void uyari(const QString &yazi)
{
    MesajGoster(yazi, mtWarning, {mbOK}, mbOK);
}

// Items of a row reader: column 0 the id, column 1 the name.
void doldur(TRadioGrubu &grup, TDBXReader *okuyucu)
{
    // The group is cleared first, so a reload replaces the items instead of appending to them; a
    // null reader leaves the group empty.
    grup.Temizle();
    while (okuyucu && okuyucu->Next())
        grup.Ekle(okuyucu->Value(1).AsString(), okuyucu->Value(0).AsInt32());
}

} // namespace

// The connection, session and cart are held as references taken from the context, so their owners
// must outlive the panel. The two callbacks are copied and may be empty.
TSiparisPaneli::TSiparisPaneli(const TSiparisBaglami &baglam, QWidget *parent)
    : QWidget(parent), bagc(baglam.bagc), sbilgi(baglam.sbilgi), sepet(baglam.sepet),
      m_bakiyeUyarisi(baglam.bakiyeUyarisi), m_onayiYazdir(baglam.onayiYazdir)
{
    setObjectName(QStringLiteral("Panel4"));
    setFixedHeight(131);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(4);
    // Each build step appends to the same horizontal layout, so this call order is the
    // left-to-right order: types, firm and note, totals, buttons.
    buildTypes();
    buildTotals();
    buildButtons();
}

void TSiparisPaneli::buildTypes()
{
    // The static_cast relies on the constructor having installed a QHBoxLayout before this runs.
    auto *l = static_cast<QHBoxLayout *>(layout());
    teslimbox = new TRadioGrubu(QStringLiteral("Teslim Durumu"), this);
    teslimbox->setObjectName(QStringLiteral("teslimbox"));
    teslimbox->setFixedWidth(135);
    boxkargo = new TRadioGrubu(QStringLiteral("Kargo Türleri"), this);
    boxkargo->setObjectName(QStringLiteral("boxkargo"));
    boxkargo->setFixedWidth(208);
    l->addWidget(teslimbox);
    l->addWidget(boxkargo);

    kargoGrubu = new QGroupBox(QStringLiteral("Kargo"), this);
    kargoGrubu->setObjectName(QStringLiteral("kargoGrubu"));
    auto *kl = new QVBoxLayout(kargoGrubu);
    kl->setContentsMargins(6, 4, 6, 4);
    kargocombo = new QComboBox(kargoGrubu);
    kargocombo->setObjectName(QStringLiteral("kargocombo"));
    kargocombo->setEditable(false);
    kargocombo->setAccessibleName(QStringLiteral("Kargo"));
    uyarikargo = new QLabel(kargoGrubu);
    uyarikargo->setObjectName(QStringLiteral("uyarikargo"));
    uyarikargo->setFixedSize(210, 59);
    uyarikargo->setWordWrap(true);
    uyarikargo->setTextFormat(Qt::PlainText);
    uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kl->addWidget(kargocombo);
    kl->addWidget(uyarikargo);
    l->addWidget(kargoGrubu);

    mesajGrubu = new QGroupBox(QStringLiteral("Mesaj"), this);
    mesajGrubu->setObjectName(QStringLiteral("mesajGrubu"));
    auto *ml = new QVBoxLayout(mesajGrubu);
    ml->setContentsMargins(6, 4, 6, 4);
    aciklamagir = new QPlainTextEdit(mesajGrubu);
    aciklamagir->setObjectName(QStringLiteral("aciklamagir"));
    aciklamagir->setAccessibleName(QStringLiteral("Mesaj"));
    aciklamagir->setFont(widgets::programFontPx(11, true));
    aciklamagir->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #F6F9FB; }"));
    aciklamagir->setTabChangesFocus(true);
    ml->addWidget(aciklamagir);
    // Stretch 1 gives the note box whatever width the fixed-width parts leave.
    l->addWidget(mesajGrubu, 1);

    // Only the cargo-type group reacts to clicks, because choosing a delivery type needs no server
    // call. activated is emitted only for user choices and not for setCurrentIndex, so
    // KargoFirmalariYukle calls kargocomboChange itself when it selects the only firm.
    connect(boxkargo, &TRadioGrubu::Click, this, [this] { HataGostererek([this] { boxkargoClick(); }); });
    connect(kargocombo, &QComboBox::activated, this, [this] { kargocomboChange(); });
}

void TSiparisPaneli::buildTotals()
{
    Panel6 = new TToplamPaneli(this);
    layout()->addWidget(Panel6);
}

void TSiparisPaneli::buildButtons()
{
    auto *dugmeler = new QWidget(this);
    dugmeler->setObjectName(QStringLiteral("GridPanel2"));
    auto *dl = new QVBoxLayout(dugmeler);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(4);
    Button1 = new QPushButton(QStringLiteral("Gönder"), dugmeler);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), dugmeler);
    Button2->setObjectName(QStringLiteral("Button2"));
    ButtonYazdir = new QPushButton(QStringLiteral("Yazdır"), dugmeler);
    ButtonYazdir->setObjectName(QStringLiteral("ButtonYazdir"));
    ButtonYazdir->setAccessibleName(QStringLiteral("Sepeti yazdır"));
    ButtonYazdir->setToolTip(QStringLiteral("Yazdır (Ctrl+P)"));
    // Only while the cart tab is shown.
    ButtonYazdir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // One column for the buttons: 94 wide unless the caption needs more.
    const int genislik = qMax(94, Button2->sizeHint().width());
    // Gönder is fixed at 58 high, and the other two buttons expand vertically to share the rest of
    // the column.
    Button1->setFixedSize(genislik, 58);
    for (QPushButton *b : {Button2, ButtonYazdir}) {
        b->setFixedWidth(genislik);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    dl->addWidget(Button1);
    dl->addWidget(Button2);
    dl->addWidget(ButtonYazdir);
    layout()->addWidget(dugmeler);

    connect(Button1, &QPushButton::clicked, this, [this] { HataGostererek([this] { Button1Click(); }); });
    // Export and print are only forwarded as signals; the panel itself does not export or print.
    connect(Button2, &QPushButton::clicked, this, &TSiparisPaneli::excelKaydetIstendi);
    connect(ButtonYazdir, &QPushButton::clicked, this, &TSiparisPaneli::yazdirIstendi);
}

void TSiparisPaneli::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Any modifier other than the keypad flag passes the key on, so Ctrl+Enter or Shift+Enter is
    // not taken as Gönder, while keypad Enter counts as plain Enter.
    if (!enter || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    // The key is accepted even on auto-repeat, so a held Enter does not reach the parent, but only
    // the first press acts.
    e->accept();
    if (e->isAutoRepeat())
        return;
    // A focused push button inside this panel is pressed itself. Otherwise, for example when focus
    // is in the combo or on a button outside the panel, Gönder is pressed.
    auto *dugme = qobject_cast<QPushButton *>(QApplication::focusWidget());
    (dugme && isAncestorOf(dugme) ? dugme : Button1)->click();
}

void TSiparisPaneli::ToplamlariYaz(const TSepetToplam &t)
{
    Panel6->Yaz(t);
}

void TSiparisPaneli::TeslimKargoTurleriYukle()
{
    // The load runs on a clone of the main connection, and klon lives only until this function
    // returns.
    std::unique_ptr<TSQLConnection> klon = bagc.Clone();
    UzakCagri(*klon, Acilis::Bildir, [this](TServerMethods1Client &proxy) {
        doldur(*teslimbox, proxy.TeslimVer());
        // The second delivery type on every showing; the only one when there is one.
        teslimbox->SetItemIndex(teslimbox->Sayi() > 1 ? 1 : teslimbox->Sayi() - 1);
        doldur(*boxkargo, proxy.KargoVer());
    });
}

void TSiparisPaneli::boxkargoClick()
{
    // The previous firm's warning is cleared before loading, so it does not linger if the load
    // fails or finds no firms.
    uyarikargo->clear();
    const int i = boxkargo->ItemIndex();
    // A negative index means no cargo type is selected, and nothing is loaded.
    if (i >= 0)
        KargoFirmalariYukle(boxkargo->Kimlik(i));
}

void TSiparisPaneli::KargoFirmalariYukle(int kargoTuru)
{
    // When the remote call reports failure, the combo keeps its previous items and the function
    // returns.
    if (!UzakCagri(bagc, Acilis::Bildir, [&](TServerMethods1Client &proxy) {
            TDBXReader *firmalar = proxy.KargolarVer(kargoTuru);
            // A null reader throws, so the copy into kargo never runs on it.
            if (!firmalar)
                throw EDBXError(QStringLiteral("KargolarVer: no rows"));
            OkuyucuyuKopyala(*firmalar, kargo);
        }))
        return;
    kargocombo->clear();
    // Index 0 is a blank entry, so currentIndex 0 means no firm is chosen; Button1Click relies on
    // this.
    kargocombo->addItem(QStringLiteral(" "));
    const data::Field &adi = kargo.FieldByName(QStringLiteral("ADI"));
    for (kargo.First(); !kargo.Eof(); kargo.Next())
        kargocombo->addItem(adi.AsString());
    // A count of 2 means the blank plus exactly one firm. That firm is selected and its warning
    // shown at once. With any other count nothing is selected; with three firms, for example, the
    // combo stays empty until the user picks one.
    if (kargocombo->count() == 2) {
        kargocombo->setCurrentIndex(1);
        kargocomboChange();
    } else {
        kargocombo->setCurrentIndex(-1);
    }
}

void TSiparisPaneli::kargocomboChange()
{
    try {
        // When the dataset is closed, or no ADI matches the combo text (as with the blank entry),
        // the warning is cleared.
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

QString TSiparisPaneli::aciklama() const
{
    // The note as a multi-line edit box gives it: lines joined by CR LF.
    return aciklamagir->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void TSiparisPaneli::Button1Click()
{
    // The checks run in the order the user sees them: a marked cart line, a delivery type, a cargo
    // type, then a firm. The first one missing warns and stops.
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
    // The Locate in the check above left kargo on the chosen firm, so SIRANO is read from that
    // record.
    const int firma = kargo.FieldByName(QStringLiteral("SIRANO")).AsInteger();

    // The dialog lives on the stack. The print handler captures onay and ozet by reference, and it
    // can run only while execModal is inside this scope.
    TONAYSIP onay(window());
    // The summary is built from the session's ADI and CariAdi, the chosen texts, the grand-total
    // label's text and the note with CR LF line ends.
    const TSiparisOzeti ozet{sbilgi.ADI, sbilgi.CariAdi, teslimbox->Metin(teslim), boxkargo->Metin(kargoTuru),
                             Panel6->geneltoplaml->text(), firmaAdi, aciklama()};
    onay.Label2->setText(SiparisOzetiYaz(ozet));
    // With no callback, the balance warning is left blank.
    onay.Label3->setText(m_bakiyeUyarisi ? m_bakiyeUyarisi() : QString());
    // With no print callback, the dialog's print button is hidden.
    if (m_onayiYazdir)
        connect(&onay, &TONAYSIP::yazdirIstendi, &onay, [&] {
            HataGostererek([&] { m_onayiYazdir(&onay, ozet, onay.Label3->text()); });
        });
    else
        onay.ButtonYazdir->hide();
    // Any result other than Accepted cancels without sending.
    if (services::current().execModal(onay) != QDialog::Accepted)
        return;
    // The server receives the Kimlik values of the chosen items, not their indexes; the firm is
    // the SIRANO read above.
    if (SiparisGonder(firma, boxkargo->Kimlik(kargoTuru), teslimbox->Kimlik(teslim))) {
        MesajGoster(QStringLiteral("Siparişiniz Gönderildi !"), mtInformation, {mbOK}, mbOK);
        Q_EMIT siparisGonderildi();
        // The note is cleared only after a successful send, so a failed send keeps its text.
        aciklamagir->clear();
    } else {
        MesajGoster(QStringLiteral("Sipariş Göndermede Hata"), mtError, {mbOK}, mbOK);
    }
}

bool TSiparisPaneli::SiparisGonder(int firma, int kargoTuru, int teslim)
{
    // The server call gets its own copy of the session record made with Kopyala, while CARINO and
    // Sirano are read straight from sbilgi.
    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    // kaydedildi stays false unless SiparisKaydet returns true, so a failed call and a refused
    // order both return false.
    bool kaydedildi = false;
    UzakCagri(bagc, Acilis::Bildir, [&](TServerMethods1Client &proxy) {
        kaydedildi = proxy.SiparisKaydet(kopya, sbilgi.CARINO, teslim, kargoTuru, aciklama(), sbilgi.Sirano, firma);
    });
    return kaydedildi;
}
