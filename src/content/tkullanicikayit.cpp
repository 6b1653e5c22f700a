/*
 * Builds the password-change request dialog, fills it through Ac and sends it with Button2Click.
 * Ac must run before the dialog is used: it sets con, Bilgim and _idsi, which both the card call
 * and the send rely on. The card call fills the address and tax fields for this computer's ID. The
 * check step stops at the first required field that is blank, and the send step passes every
 * field's text to MailGonserCari. Both server calls close con before going through UzakCagri.
 */
#include "tkullanicikayit.h"

#include "remote/records/mobilstokunit.h"
#include "remote/uzakcagri.h"
#include "session/kimlik.h"
#include "session/ortak.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used for the two section headings, each placed across all three grid columns.
QLabel *baslikEtiketi(const QString &metin, QWidget *parent)
{
    auto *l = new QLabel(metin, parent);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

Tkullanicikayit::Tkullanicikayit(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("kullanicikayit"));
    resize(705, 514);

    lblid = new QLabel(this);
    lblid->setObjectName(QStringLiteral("lblid"));
    lblid->setTextFormat(Qt::PlainText);
    lblid->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Each edit gets an object name that matches its member and an accessible name that matches
    // its caption.
    const auto alan = [this](const char *ad, const QString &erisim) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(ad));
        e->setAccessibleName(erisim);
        return e;
    };
    firmaadi = alan("firmaadi", QStringLiteral("Firma Adı"));
    adres1 = alan("adres1", QStringLiteral("Adres"));
    adres2 = alan("adres2", QStringLiteral("Adres2"));
    ilce = alan("ilce", QStringLiteral("İlçe"));
    sehir = alan("sehir", QStringLiteral("Şehir"));
    telefon = alan("telefon", QStringLiteral("Telefon"));
    fax = alan("fax", QStringLiteral("Fax"));
    vd = alan("vd", QStringLiteral("Vergi Dairesi"));
    vn = alan("vn", QStringLiteral("Vergi No"));
    yetkili = alan("yetkili", QStringLiteral("Yetkili"));
    kullaniciadi = alan("kullaniciadi", QStringLiteral("Kullanıcı Adı"));
    sifre = alan("sifre", QStringLiteral("Şifre")); // what the customer asks for, shown as typed
    mail = alan("mail", QStringLiteral("Mail"));
    kargoambar = alan("kargoambar", QStringLiteral("Kargo Ambar"));

    auto *g = new QGridLayout;
    int r = 0;
    // satir captures r by reference and advances it, so rows follow the call order. A lone field
    // spans columns 1 and 2, and a pair sits side by side. The caption's buddy is the first field.
    const auto satir = [&](const QString &baslik, QLineEdit *bir, QLineEdit *iki = nullptr) {
        auto *b = new QLabel(baslik, this);
        b->setBuddy(bir);
        g->addWidget(b, r, 0, Qt::AlignRight | Qt::AlignVCenter);
        if (iki) {
            g->addWidget(bir, r, 1);
            g->addWidget(iki, r, 2);
        } else {
            g->addWidget(bir, r, 1, 1, 2);
        }
        ++r;
    };
    auto *Label1 = baslikEtiketi(QStringLiteral("Firma Bilgileri"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Headings advance r themselves, since they do not go through satir.
    g->addWidget(Label1, r++, 0, 1, 3);
    satir(QStringLiteral("Firma Adı:"), firmaadi);
    satir(QStringLiteral("Adres:"), adres1);
    satir(QStringLiteral("Adres2:"), adres2);
    satir(QStringLiteral("İlçe/Şehir:"), ilce, sehir);
    satir(QStringLiteral("Telefon/Fax:"), telefon, fax);
    satir(QStringLiteral("Vergi Dairesi / No:"), vd, vn);
    satir(QStringLiteral("Yetkili:"), yetkili);
    auto *Label8 = baslikEtiketi(QStringLiteral("Kullanıcı Bilgileri"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    g->addWidget(Label8, r++, 0, 1, 3);
    satir(QStringLiteral("Kullanıcı Adı:"), kullaniciadi);
    satir(QStringLiteral("Şifre:"), sifre);
    satir(QStringLiteral("Mail:"), mail);
    satir(QStringLiteral("Kargo Ambar:"), kargoambar);
    // Equal stretch keeps the two fields of a paired row the same width.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    Button2 = new QPushButton(QStringLiteral("Gönder"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // Gönder runs inside HataGostererek, while Kapat is connected directly.
    connect(Button2, &QPushButton::clicked, this, [this] { HataGostererek([this] { Button2Click(); }); });
    connect(Button1, &QPushButton::clicked, this, &Tkullanicikayit::Button1Click);
    auto *tuslar = new QHBoxLayout;
    tuslar->addWidget(Button2);
    tuslar->addStretch(1);
    tuslar->addWidget(Button1);

    auto *l = new QVBoxLayout(this);
    l->addWidget(lblid);
    l->addLayout(g);
    l->addStretch(1);
    l->addLayout(tuslar);
}

void Tkullanicikayit::Ac(QWidget *owner, TSQLConnection &_c, const TSonucBilgisi &_b)
{
    // Reparents only when the owner differs. Passing the current window flags keeps the dialog a
    // top-level window; setParent with a widget alone would reset the flags and embed it as a
    // child.
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    // The dialog holds its own clone, shared through con, for both server calls.
    con = _c.Clone();
    Bilgim.Kopyala(_b);
    // The same ID is used to look up the card and to send the request.
    _idsi = BilgisayarIDVer();
    lblid->setText(QStringLiteral("Bilgisayar ID: ") + _idsi);
    // Only the user name and firm name come from the session. yetkili, sifre, mail and kargoambar
    // start empty and are never filled by the card.
    kullaniciadi->setText(Bilgim.ADI);
    firmaadi->setText(Bilgim.CariAdi);
    KartBilgileriniDoldur();
    setWindowTitle(QStringLiteral("Şifre Değiştirme İsteği"));
}

void Tkullanicikayit::KartBilgileriniDoldur()
{
    // Closed first, so the call begins with a new opening of the connection.
    con->Close();
    // Without a connection the dialog opens with the fields it has.
    UzakCagri(*con, Acilis::Bildir, [&](TServerMethods1Client &p) {
        const TMobilCariBilgisi *k = p.MobilCariBilgisiGetir(0, _idsi);
        // With no card for this ID, the address and tax fields keep whatever they held.
        if (!k)
            return;
        adres1->setText(k->ADRES1);
        adres2->setText(k->ADRES2);
        ilce->setText(k->ILCE);
        sehir->setText(k->SEHIR);
        telefon->setText(k->TEL1);
        fax->setText(k->FAX1);
        vd->setText(k->VERGIDAIRESI);
        vn->setText(k->VERGINO);
    });
}

bool Tkullanicikayit::IstekKontrol()
{
    // The order of this table is the order of the checks, so the first empty field in it gets
    // focus. adres2, fax, vd, vn and kargoambar are optional.
    const std::pair<QLineEdit *, const char *> gerekli[] = {
        {firmaadi, "Firma Adı boş olamaz !"},  {adres1, "Adres boş olamaz !"},
        {ilce, "İlçe Adı boş olamaz !"},       {sehir, "Şehir Adı boş olamaz !"},
        {telefon, "Telefon  boş olamaz !"},    {yetkili, "Yetkili  boş olamaz !"},
        {kullaniciadi, "Kullanıcı  boş olamaz !"}, {sifre, "Şifre  boş olamaz !"},
        {mail, "Mail  boş olamaz !"},
    };
    for (const auto &[alan, uyari] : gerekli) {
        // Trimmed, so a field holding only spaces counts as empty.
        if (alan->text().trimmed().isEmpty()) {
            // The field is selected and focused before the message, so the user returns to it.
            alan->selectAll();
            alan->setFocus();
            MesajGoster(QString::fromUtf8(uyari), mtWarning, {mbOK}, mbOK);
            return false;
        }
    }
    return true;
}

void Tkullanicikayit::IstekGonder()
{
    con->Close();
    // On failure this returns without a message of its own. The success message is shown only
    // after the call went through.
    if (!UzakCagri(*con, Acilis::Bildir, [&](TServerMethods1Client &p) {
            // The texts are sent as typed, untrimmed, including sifre.
            p.MailGonserCari(_idsi, QStringLiteral("Şifre Değiştirme İsteği"), firmaadi->text(), adres1->text(),
                             adres2->text(), ilce->text(), sehir->text(), telefon->text(), fax->text(), vd->text(),
                             vn->text(), yetkili->text(), kullaniciadi->text(), sifre->text(), mail->text(),
                             kargoambar->text());
        }))
        return;
    MesajGoster(QStringLiteral("İsteğiniz Gönderildi!"), mtInformation, {mbOK}, mbOK);
}

void Tkullanicikayit::Button2Click()
{
    // Nothing is sent unless every required field has text.
    if (!IstekKontrol())
        return;
    IstekGonder();
}

// Closes without sending. The filled fields are not kept anywhere.
void Tkullanicikayit::Button1Click() { reject(); }
