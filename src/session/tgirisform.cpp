/*
 * Builds the fixed-size login dialog and runs its two-step background login. The constructor
 * places every widget at fixed coordinates and loads remembered credentials from the ini file.
 * Enter in the name box moves to the password box. Enter in the password box, or the button, calls
 * Button1Click, which looks up the outside address on a worker. Its completion calls Devamet,
 * which clones the connection and fetches this computer's user record on a second worker. Karar
 * then checks that record on the main thread. Each completion returns without touching the dialog
 * when its QPointer is null or the shared m_vazgec flag is set.
 */
#include "tgirisform.h"

#include "disip.h"
#include "girisyardimcisi.h"
#include "kimlik.h"
#include "kurulum.h"
#include "ortak.h"
#include "async.h"
#include "tinidosyasi.h"

#include "platform/services/services.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/theme.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"
#include "remote/uzakcagri.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QValidator>

namespace {

// Section and key names in the ini file. TIniDosyasi compares them without regard to case and
// writes UTF-8, so the non-ASCII character in the last key is kept.
const QString kBolum = QStringLiteral("kullanici");
const QString kIsim = QStringLiteral("isim");
const QString kSifre = QStringLiteral("sifre");
const QString kHatirla = QStringLiteral("hatırla");

// Both boxes take what is typed in upper case.
class BuyukHarf final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // The whole text is upper-cased on every edit and never rejected. Karar compares exactly,
        // so typed text matches only upper-case ADI and SIFRE values.
        input = input.toUpper();
        return Acceptable;
    }
};

// The password box shows "*" for each character (the line edit asks its style without naming
// itself, so a style sheet rule cannot reach it).
class YildizStili final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The character code is returned as the hint's int value.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The background picture: the firm's sign on sapphire, a light band for the contact details.
QPixmap arkaPlan(QSize boyut)
{
    // The pixmap starts uninitialised; the gradient fill below covers every pixel before anything
    // else is drawn.
    QPixmap p(boyut);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient lg(0, 0, 0, boyut.height());
    lg.setColorAt(0.0, widgets::colors::sapphireDark);
    lg.setColorAt(0.55, widgets::colors::sapphire);
    lg.setColorAt(1.0, widgets::colors::sapphireLight);
    g.fillRect(p.rect(), lg);

    // Sign: a wheel with five spokes and the name beside it.
    const QPointF merkez(70, 78);
    g.setPen(QPen(Qt::white, 5));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(merkez, 34, 34);
    g.setPen(QPen(widgets::colors::sky, 3));
    g.drawEllipse(merkez, 14, 14);
    // Five spokes, 72° apart (360 / 5), each running from the inner ring's radius 14 to 31, just
    // inside the outer ring's 34. save and restore undo each translate and rotate.
    for (int i = 0; i < 5; ++i) {
        g.save();
        g.translate(merkez);
        g.rotate(i * 72.0);
        g.drawLine(QPointF(0, -14), QPointF(0, -31));
        g.restore();
    }
    QFont ad = widgets::programFontPx(40, true);
    ad.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    g.setFont(ad);
    g.setPen(Qt::white);
    g.drawText(QRectF(118, 44, boyut.width() - 118, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KOLVEX"));
    g.setFont(widgets::programFontPx(15, true));
    g.setPen(widgets::colors::sky);
    g.drawText(QRectF(120, 90, boyut.width() - 120, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Otomotiv B2B"));
    g.setPen(QPen(widgets::colors::sky, 1));
    g.drawLine(QPointF(24, 146), QPointF(boyut.width() - 24, 146));

    // For a 368 × 550 dialog the band spans x 14–354 and y 372–536. RxLabel1, at x 20–348 and y
    // 378–536, sits inside it.
    const QRectF bant(14, 372, boyut.width() - 28, boyut.height() - 386);
    g.setPen(QPen(widgets::colors::sapphireDark, 1));
    g.setBrush(widgets::colors::panelLight);
    g.drawRoundedRect(bant, 8, 8);
    return p;
}

// Worker thread: the user record registered for this computer, over the login's own clone of
// the connection. False when the connection cannot be opened, the call raises (its message in
// hata) or the server sends no record.
bool GirisBilgisiAl(TSQLConnection *klon, const QString &idsi, const std::atomic<bool> &vazgec, TSonucBilgisi &kayit,
                    QString &hata)
{
    // Without a clone (the opener set no bagim) there is nothing to call.
    if (!klon)
        return false;
    bool geldi = false;
    try {
        // UzakCagri returns false when the connection does not open. If it opens but the server
        // returns a null record, geldi stays false and the function returns false below.
        const bool acildi = UzakCagri(*klon, Acilis::Sessiz, [&](TServerMethods1Client &proxy) {
            if (const TSonucBilgisi *gelen = proxy.BuyukGetir(idsi)) {
                kayit.Kopyala(*gelen);
                geldi = true;
            }
        });
        if (!acildi)
            return false;
    } catch (const std::exception &e) {
        hata = QString::fromUtf8(e.what());
        return false;
    }
    if (!geldi)
        return false;

    // These machine fields are filled locally after the server's record has been copied, so they
    // replace whatever the record held. The outside address is looked up again here, and the
    // cancel flag can end its retries.
    kayit.BilgiSayarAdi = BilgisayarAdiVer();
    kayit.BilgisayarKullanici = KullaniciAdiVer();
    kayit.Icip = IcIpVer();
    kayit.BILGISAYARID = BilgisayarIDVer();
    kayit.Disip = DisIpAl(&vazgec);
    return true;
}

QString iletisimBilgisi()
{
    // The web line is added only when a web host is configured.
    QString web = kurulum().webHost();
    return QStringLiteral("Kolvex Otomotiv Yedek Parça\nSan. ve Tic. A.Ş.\n"
                          "Sanayi Mah. Yedek Parça Cad. No: 12\n"
                          "Tel: 0 (212) 555 01 20\nFaks: 0 (212) 555 01 21\n")
        + (web.isEmpty() ? QString() : QStringLiteral("www: ") + web);
}

} // namespace

// What the two background steps hand to their completions.
struct Tgirisform::GirisDurumu {
    // Set by the worker in Devamet and read by Karar after Await.
    bool dogrusonuc = false;
    TSonucBilgisi kayit;
    QString hata; // the message of an exception raised by the login call
};

Tgirisform::Tgirisform(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      Bilgim(nullptr), m_bilgi(std::make_unique<TSonucBilgisi>()), m_vazgec(std::make_shared<std::atomic<bool>>(false))
{
    // Bilgim first points at the dialog's own record, so FormCreate and the login steps always
    // have a target.
    Bilgim = m_bilgi.get();
    setObjectName(QStringLiteral("girisform"));
    setWindowTitle(QStringLiteral("Kolvex Otomotiv B2B"));
    setFont(widgets::programFontPx(13, true));
    setFixedSize(368, 550);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Created first and covering the whole dialog, so every later sibling is stacked above the
    // picture.
    Image1->setGeometry(rect());
    Image1->setPixmap(arkaPlan(size()));

    RxLabel1 = new QLabel(this);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setGeometry(20, 378, 328, 158);
    RxLabel1->setAlignment(Qt::AlignCenter);
    RxLabel1->setWordWrap(true);
    RxLabel1->setFont(widgets::arialFontPx(15, true));
    RxLabel1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    RxLabel1->setText(iletisimBilgisi());

    const QString baslikStili = QStringLiteral("color: white; background-color: #004080; font-weight: bold;");
    Label1 = new QLabel(QStringLiteral(" Kullanıcı Adı:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(40, 190, 104, 24);
    Label1->setStyleSheet(baslikStili);
    Label2 = new QLabel(QStringLiteral(" Şifre:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(40, 222, 104, 24);
    Label2->setStyleSheet(baslikStili);

    // One validator, owned by the dialog, serves both boxes.
    auto *buyuk = new BuyukHarf(this);
    adi = new QLineEdit(this);
    adi->setObjectName(QStringLiteral("adi"));
    adi->setGeometry(146, 190, 182, 24);
    adi->setValidator(buyuk);
    adi->setAccessibleName(QStringLiteral("Kullanıcı Adı"));
    Label1->setBuddy(adi);
    sifre = new QLineEdit(this);
    sifre->setObjectName(QStringLiteral("sifre"));
    sifre->setGeometry(146, 222, 182, 24);
    sifre->setValidator(buyuk);
    // QWidget::setStyle does not take ownership, so the style is parented to the box to be deleted
    // with it.
    auto *yildiz = new YildizStili;
    yildiz->setParent(sifre);
    sifre->setStyle(yildiz);
    sifre->setEchoMode(QLineEdit::Password);
    sifre->setAccessibleName(QStringLiteral("Şifre"));
    Label2->setBuddy(sifre);
    // The dialog filters both boxes so that it, not QDialog's default-button handling, decides
    // what Enter does there.
    adi->installEventFilter(this);
    sifre->installEventFilter(this);

    benihatirla = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    benihatirla->setObjectName(QStringLiteral("benihatirla"));
    benihatirla->setGeometry(146, 254, 182, 22);
    benihatirla->setChecked(true);
    benihatirla->setStyleSheet(QStringLiteral("QCheckBox { color: white; background: transparent; }"));

    Button1 = new QPushButton(QStringLiteral("Giriş"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(64, 296, 100, 41);
    Button1->setAutoDefault(true); // Enter on a focused button presses it
    Button1->setStyleSheet(QStringLiteral("padding: 2px;"));
    connect(Button1, &QPushButton::clicked, this, &Tgirisform::Button1Click);
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(204, 296, 100, 41);
    Button2->setAutoDefault(true);
    Button2->setStyleSheet(QStringLiteral("padding: 2px;"));
    connect(Button2, &QPushButton::clicked, this, &Tgirisform::Button2Click);

    RxGIFAnimator1 = new widgets::BusyIndicator(this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setColor(Qt::white);
    RxGIFAnimator1->setGeometry(170, 302, 28, 28);
    RxGIFAnimator1->stop();

    setTabOrder(Button1, Button2);
    setTabOrder(Button2, benihatirla);
    setTabOrder(benihatirla, adi);
    setTabOrder(adi, sifre);
    adi->setFocus();

    FormCreate();
}

// Any worker still running finds the flag set and its completion returns. The flag is shared, so
// it outlives the dialog.
Tgirisform::~Tgirisform() { *m_vazgec = true; }

QString Tgirisform::AyarDosyasi() { return AyarKlasoru() + QStringLiteral("/ayar.ini"); }

void Tgirisform::FormCreate()
{
    idsi = BilgisayarIDVer();
    AyarOku();
}

void Tgirisform::AyarOku()
{
    const TIniDosyasi ini(AyarDosyasi());
    // Without the file the constructor's state stays: the check box ticked and both boxes empty.
    if (!ini.varmi())
        return;
    // A missing key counts as ticked. Name and password are loaded only when the stored flag is
    // set.
    benihatirla->setChecked(ini.ReadBool(kBolum, kHatirla, true));
    if (benihatirla->isChecked()) {
        adi->setText(ini.ReadString(kBolum, kIsim));
        sifre->setText(ini.ReadString(kBolum, kSifre));
    }
}

void Tgirisform::AyarKaydet()
{
    TIniDosyasi ini(AyarDosyasi());
    // Name and password are written whatever the check box says; AyarOku brings them back only
    // when the stored flag is on.
    ini.WriteString(kBolum, kIsim, adi->text());
    ini.WriteString(kBolum, kSifre, sifre->text());
    ini.WriteBool(kBolum, kHatirla, benihatirla->isChecked());
    // The password is in plain text: only the owner may read the file. A file that cannot be
    // written costs only the remembered name; the login goes on.
    ini.Kaydet(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool Tgirisform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == adi || watched == sifre)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == adi)
                adiKeyDown(key);
            else
                sifreKeyDown(key);
            // The Enter key is consumed here, so it never reaches the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tgirisform::bosUyari(const QString &metin, QLineEdit *kutu)
{
    services::current().beep(services::Beep::Hand);
    // The title is the application's display name, and the OK button is relabelled "Tamam".
    QMessageBox kutusu(QMessageBox::Warning, QApplication::applicationDisplayName(), metin, QMessageBox::Ok, this);
    kutusu.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
    services::current().execModal(kutusu);
    // The box's text is selected and focused, so the user can type again at once.
    kutu->selectAll();
    kutu->setFocus();
}

void Tgirisform::adiKeyDown(QKeyEvent *)
{
    // A name of only spaces counts as empty.
    if (adi->text().trimmed().isEmpty()) {
        bosUyari(QStringLiteral("Lütfen kullanıcı adını giriniz !"), adi);
        return;
    }
    sifre->selectAll();
    sifre->setFocus();
}

void Tgirisform::sifreKeyDown(QKeyEvent *)
{
    if (sifre->text().trimmed().isEmpty()) {
        bosUyari(QStringLiteral("Lütfen kullanıcı şifresini giriniz !"), sifre);
        return;
    }
    // Button1Click itself ignores the call while a login is already running.
    Button1Click();
}

void Tgirisform::Button1Click()
{
    // Enter in the password box must not start a second login while one runs.
    if (!Button1->isEnabled())
        return;
    // The button stays disabled until tekrarDene, or Devamet's empty-address path, enables it
    // again. On success the dialog is accepted instead.
    Button1->setText(QStringLiteral("Bağlanıyor..."));
    Button1->setEnabled(false);
    RxGIFAnimator1->start();

    QPointer<Tgirisform> self(this);
    auto vazgec = m_vazgec;
    // The address is shared between the worker and the completion, which may run after this frame
    // has returned.
    auto disIp = std::make_shared<QString>();
    Async([vazgec, disIp] { *disIp = DisIpAl(vazgec.get()); })->Await([self, vazgec, disIp] {
        // Nothing is touched once the dialog is gone or the user has given up.
        if (!self || *vazgec)
            return;
        self->Button1->setText(QStringLiteral("Giriş!"));
        self->RxGIFAnimator1->stop();
        self->Devamet(*disIp);
    });
}

void Tgirisform::Button2Click()
{
    *m_vazgec = true;
    // Asks the platform services to exit with code 0, then rejects the dialog as well.
    services::current().exitProcess(0);
    QDialog::reject();
}

void Tgirisform::reject()
{
    *m_vazgec = true;
    QDialog::reject();
}

// By this point the button text is back to "Giriş!" and the indicator has stopped; only enabling
// and focus remain.
void Tgirisform::tekrarDene()
{
    Button1->setEnabled(true);
    adi->selectAll();
    adi->setFocus();
}

void Tgirisform::Devamet(const QString &disIp)
{
    // An empty outside address ends this attempt at once; the button is enabled again without
    // moving the focus.
    if (disIp.trimmed().isEmpty()) {
        MesajGoster(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !"), mtError, {mbOK}, mbOK);
        Button1->setEnabled(true);
        return;
    }
    Bilgim->Disip = disIp;
    // HostName is set on the main connection before the clone below is made.
    if (bagim)
        bagim->SetParam(QStringLiteral("HostName"), kurulum().sunucuHost);

    // The worker fills its own copy; the completion hands it to the shared record.
    QPointer<Tgirisform> self(this);
    auto vazgec = m_vazgec;
    auto durum = std::make_shared<GirisDurumu>();
    // The copy carries the Disip just stored, along with the rest of the current record.
    durum->kayit.Kopyala(*Bilgim);
    // Cloned here, before the work starts: the worker never touches the dialog's connection.
    std::shared_ptr<TSQLConnection> klon;
    if (bagim)
        klon = bagim->Clone();
    const QString id = idsi;
    // The worker captures only shared state, the flag, the clone and a copy of the id; it never
    // reads the dialog.
    Async([durum, vazgec, klon, id] {
        durum->dogrusonuc = GirisBilgisiAl(klon.get(), id, *vazgec, durum->kayit, durum->hata);
    })
        ->Await([self, vazgec, durum] {
            if (!self || *vazgec)
                return;
            self->Karar(*durum);
        });
}

void Tgirisform::Karar(const GirisDurumu &durum)
{
    RxGIFAnimator1->stop();
    // A failure shows the exception's text first, when there is one, then the general message, and
    // then allows a retry.
    if (!durum.dogrusonuc) {
        if (!durum.hata.isEmpty())
            ShowMessage(durum.hata);
        MesajGoster(QStringLiteral("Bağlantı Kurulamadı !"), mtError, {mbOK}, mbOK);
        tekrarDene();
        return;
    }
    Bilgim->Kopyala(durum.kayit);

    // A version other than kSurum offers the update through the helper when one is set; the login
    // then carries on.
    if (Bilgim->Version != kSurum && yardimci && bagim)
        yardimci->GuncellemeIndir(this, *bagim, Bilgim->Version);

    // No record for this computer: the request form is opened if a helper exists, then the program
    // exits.
    if (!Bilgim->Varmi) {
        if (yardimci)
            yardimci->IstekFormuAc(this, idsi);
        *m_vazgec = true;
        services::current().exitProcess(0);
        QDialog::reject();
        return;
    }

    // The comparison is exact and case-sensitive. The settings are saved only after both fields
    // match.
    if (adi->text() == Bilgim->ADI && sifre->text() == Bilgim->SIFRE) {
        AyarKaydet();
        // A matching user whose AKTIF is not 1 falls through to the wrong name and password
        // message below.
        if (Bilgim->AKTIF == 1) {
            // Customer types 1 and 2 must choose a customer first; any other type is accepted
            // directly.
            if (Bilgim->MusteriTipi == 1 || Bilgim->MusteriTipi == 2) {
                // Without the steps of the higher layers no customer can be chosen.
                const bool secildi = yardimci && bagim && yardimci->CariSecimiGoster(this, *bagim, *Bilgim);
                if (!secildi) {
                    *m_vazgec = true;
                    services::current().exitProcess(0);
                    QDialog::reject();
                    return;
                }
            }
            accept();
            return;
        }
    }
    MesajGoster(QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !"), mtWarning, {mbOK}, mbOK);
    tekrarDene();
}
