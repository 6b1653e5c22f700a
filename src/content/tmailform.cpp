/*
 * Sends a free-text mail to the distributor. The body's lines are joined into one comma-separated
 * line, and Button2Click sends it in the background together with the customer's card, looked up
 * by computer ID. While a send runs, m_gonderiliyor is set and Gönder is disabled. closeEvent,
 * reject and Button1Click all refuse to close the dialog until the completion step clears the
 * flag. Ac must run first to set con; until then Gönder does nothing.
 */
#include "tmailform.h"

#include "platform/services/services.h"
#include "remote/records/mobilstokunit.h"
#include "remote/uzakcagri.h"
#include "session/async.h"
#include "session/kimlik.h"
#include "session/ortak.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// A line is quoted when it contains a control character, space, comma or quote, and inner quotes
// are doubled. For example, ["abc", "a b", "x\"y"] gives abc,"a b","x""y". An empty line is left
// unquoted, so it becomes an empty item between commas.
QString VirgulluMetin(const QStringList &satirlar)
{
    QStringList ogeler;
    for (const QString &satir : satirlar) {
        const bool tirnakli = std::any_of(satir.cbegin(), satir.cend(), [](QChar c) {
            return c.unicode() <= u' ' || c == u',' || c == u'"';
        });
        if (!tirnakli) {
            ogeler << satir;
            continue;
        }
        QString ic = satir;
        ic.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        ogeler << QStringLiteral("\"") + ic + QStringLiteral("\"");
    }
    return ogeler.join(u',');
}

// Windows line ends are folded first, and one trailing newline does not add an empty line.
// "a\r\nb\n" becomes ["a","b"], and "\n" becomes [""]. An empty text gives no lines at all, rather
// than split's [""].
QStringList MetinSatirlari(const QString &metin)
{
    if (metin.isEmpty())
        return {};
    QString t = metin;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList satirlar = t.split(u'\n');
    if (t.endsWith(u'\n'))
        satirlar.removeLast();
    return satirlar;
}

Tmailform::Tmailform(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("mailform"));
    setWindowTitle(QStringLiteral("Mail Gönder"));
    resize(671, 451);

    Label1 = new QLabel(QStringLiteral("Konu:"), this);
    baslik = new QLineEdit(this);
    baslik->setObjectName(QStringLiteral("baslik"));
    baslik->setFixedWidth(560);
    baslik->setAccessibleName(QStringLiteral("Konu"));
    Label1->setBuddy(baslik);

    Label2 = new QLabel(QStringLiteral("Mail:"), this);
    konu = new QPlainTextEdit(this);
    konu->setObjectName(QStringLiteral("konu"));
    konu->setFixedSize(560, 324);
    konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    konu->setTabChangesFocus(true);
    konu->setAccessibleName(QStringLiteral("Mail"));
    Label2->setBuddy(konu);

    Button2 = new QPushButton(QStringLiteral("Gönder"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, [this] { HataGostererek([this] { Button2Click(); }); });
    connect(Button1, &QPushButton::clicked, this, &Tmailform::Button1Click);

    auto *alanlar = new QGridLayout;
    alanlar->addWidget(Label1, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    alanlar->addWidget(baslik, 0, 1);
    alanlar->addWidget(Label2, 1, 0, Qt::AlignRight | Qt::AlignTop);
    alanlar->addWidget(konu, 1, 1);
    auto *tuslar = new QHBoxLayout;
    tuslar->addWidget(Button2);
    tuslar->addStretch(1);
    tuslar->addWidget(Button1);
    auto *l = new QVBoxLayout(this);
    l->addLayout(alanlar);
    l->addStretch(1);
    l->addLayout(tuslar);
    setTabOrder(baslik, konu);
    setTabOrder(konu, Button2);
    setTabOrder(Button2, Button1);
    baslik->setFocus();
}

void Tmailform::Ac(QWidget *owner, TSQLConnection &_c, const TSonucBilgisi &_b)
{
    // As in the other dialogs, passing the current flags keeps the dialog a top-level window when
    // it is reparented.
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    con = _c.Clone();
    Bilgim.Kopyala(_b);
}

bool Tmailform::MailKontrol()
{
    if (baslik->text().trimmed().isEmpty()) {
        baslik->selectAll();
        baslik->setFocus();
        MesajGoster(QStringLiteral("Lütfen Başlık Giriniz !"), mtWarning, {mbOK}, mbOK);
        return false;
    }
    if (konu->toPlainText().trimmed().isEmpty()) {
        konu->selectAll();
        konu->setFocus();
        MesajGoster(QStringLiteral("Lütfen Konu Giriniz !"), mtWarning, {mbOK}, mbOK);
        return false;
    }
    return true;
}

void Tmailform::Button2Click()
{
    // Stops a second send while one is running, and any send before Ac has set con.
    if (m_gonderiliyor || !con || !MailKontrol())
        return;
    // The subject and body are read here, before Async, so the background lambda captures only
    // copies and never touches the widgets.
    const QString konuBasligi = baslik->text();
    const QString metin = VirgulluMetin(MetinSatirlari(konu->toPlainText()));
    m_gonderiliyor = true;
    Button2->setEnabled(false);

    // The captured copy keeps the connection alive even if the dialog is destroyed mid-send.
    std::shared_ptr<TSQLConnection> bag = con;
    auto gonderildi = std::make_shared<bool>(false);
    QPointer<Tmailform> pencere(this);
    Async([bag, konuBasligi, metin, gonderildi] {
        const QString idsi = BilgisayarIDVer();
        // A std::exception from the call counts as not sent, so the completion step shows the
        // error message.
        try {
            *gonderildi = UzakCagri(*bag, Acilis::Bildir, [&](TServerMethods1Client &p) {
                // With no card for this ID, c stays default-constructed and the mail goes out with
                // its fields empty.
                TMobilCariBilgisi c;
                if (const TMobilCariBilgisi *k = p.MobilCariBilgisiGetir(0, idsi))
                    c.Kopyala(*k);
                // The card is copied first: the mail goes over the same opening and proxy.
                p.MailGonserCariNormal(idsi, konuBasligi, c.CARIADI, c.ADRES1, c.ADRES2, c.ILCE, c.SEHIR, c.TEL1, c.FAX1,
                                       c.VERGIDAIRESI, c.VERGINO, c.YETKILI, c.KULLANICIADI, c.SIFRE, c.MAIL,
                                       QString(), metin);
            });
        } catch (const std::exception &) {
            *gonderildi = false;
        }
    })->Await([pencere, gonderildi] {
        // The result message is shown even if the dialog has already gone.
        if (*gonderildi)
            MesajGoster(QStringLiteral("Mail Gönderildi !"), mtInformation, {mbOK}, mbOK);
        else
            MesajGoster(QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"), mtError, {mbOK}, mbOK);
        // Only a living dialog has its flag cleared and its button re-enabled.
        if (!pencere)
            return;
        pencere->m_gonderiliyor = false;
        pencere->Button2->setEnabled(true);
    });
}

void Tmailform::Button1Click()
{
    // Gönder is disabled exactly while a send runs, so Kapat does nothing during a send.
    if (Button2->isEnabled())
        QDialog::reject();
}

void Tmailform::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the title-bar close from ending the dialog under a running send.
    if (m_gonderiliyor)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void Tmailform::reject()
{
    // Escape and other rejects are refused in the same way while a send runs.
    if (!m_gonderiliyor)
        QDialog::reject();
}
