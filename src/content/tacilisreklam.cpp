/*
 * Shows the opening advertisements one at a time in a fixed-size dialog and loads each one from
 * the server in the background. Ac clones the connection and loads position 1. REsimGoster runs
 * the remote call and the JPG decode in Async, and yuklemeBitti applies the result when it comes
 * back. A QPointer and m_yukleniyor ensure that only one load runs and that a destroyed dialog is
 * never touched. TReklamResmi paints the picture fitted and zoomed and acts as a button. The
 * dialog filters the keys of itself and its children before they arrive, paging with the arrows
 * and closing on most other keys. AcilisReklamlariniGoster runs the dialog modally and returns the
 * arama of a clicked advertisement.
 */
#include "tacilisreklam.h"

#include "icerikkomutu.h"

#include "platform/services/services.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "remote/uzakcagri.h"
#include "session/async.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include <optional>

namespace {

// This one size serves both as the picture's size hint and as the fixed size the dialog gives it.
constexpr QSize kResimBoyu(600, 400);

} // namespace

TReklamResmi::TReklamResmi(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    yakinlik = new QSlider(Qt::Horizontal, this);
    yakinlik->setObjectName(QStringLiteral("cxImage1Yakinlik"));
    // The zoom runs from 100 to 400 percent, 25 per step and 50 per page.
    yakinlik->setRange(100, 400);
    yakinlik->setSingleStep(25);
    yakinlik->setPageStep(50);
    yakinlik->setValue(100);
    yakinlik->setFixedWidth(140);
    yakinlik->setCursor(Qt::ArrowCursor);
    // The arrow keys page through the advertisements; the zoom is for the mouse and assistive tools.
    yakinlik->setFocusPolicy(Qt::NoFocus);
    yakinlik->setToolTip(QStringLiteral("Yakınlaştırma"));
    yakinlik->setAccessibleName(QStringLiteral("Yakınlaştırma"));
    // qOverload selects the argument-free update() among QWidget's overloads, so any zoom change
    // repaints.
    connect(yakinlik, &QSlider::valueChanged, this, qOverload<>(&QWidget::update));
}

void TReklamResmi::setResim(const QImage &resim)
{
    m_resim = resim;
    update();
}

QSize TReklamResmi::sizeHint() const
{
    return kResimBoyu;
}

void TReklamResmi::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The slider keeps at least its current width and its hint's height. In a 600×400 area with a
    // 140 px wide slider, it sits at x 452, 6 px above the bottom.
    const QSize s = yakinlik->sizeHint().expandedTo(QSize(yakinlik->width(), 0));
    yakinlik->setGeometry(width() - s.width() - 8, height() - s.height() - 6, s.width(), s.height());
}

void TReklamResmi::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_resim.isNull()) {
        // Fitted into the area, then enlarged around the centre.
        const QSizeF boy = QSizeF(m_resim.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * (yakinlik->value() / 100.0);
        QRectF hedef(QPointF(0, 0), boy);
        hedef.moveCenter(QRectF(rect()).center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(hedef, m_resim);
    }
    // A focus frame 1 px inside the edge is drawn here because this paintEvent paints the whole
    // widget itself.
    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void TReklamResmi::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter click the picture. Space is left to QAbstractButton, which handles it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// What one load brought back.
struct Tacilisreklam::Yukleme {
    // This starts true, so an exception thrown before UzakCagri returns is not reported as a
    // connection failure.
    bool baglandi = true;
    // The count stays unset when the call never reached it, so the dialog keeps its previous
    // count.
    std::optional<int> adet;
    bool alindi = false; // the advertisement came
    TAcilisEkran oge;
    QImage resim; // null when it could not be decoded
};

Tacilisreklam::Tacilisreklam(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("acilisreklam"));
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Açılış Reklamları"));
    // The width of 606 is the 600 px picture plus the 3 px margin on each side.
    setFixedSize(606, 480);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(3, 3, 3, 3);
    l->setSpacing(3);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(widgets::programFontPx(17, true));
    Label1->setFixedHeight(30);
    l->addWidget(Label1);

    cxImage1 = new TReklamResmi(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setFixedSize(kResimBoyu);
    cxImage1->setAccessibleName(QStringLiteral("Reklam"));
    l->addWidget(cxImage1, 0, Qt::AlignHCenter);

    const widgets::ImageList cxImageList1 = widgets::advertImages();
    const auto resimliTus = [&](const char *ad, const QString &metin, const QString &adi, int resim) {
        auto *b = new QPushButton(metin, this);
        b->setObjectName(QLatin1String(ad));
        b->setIcon(cxImageList1.icon(resim));
        b->setIconSize(cxImageList1.imageSize());
        b->setFixedHeight(38);
        b->setAccessibleName(adi);
        b->setToolTip(adi);
        return b;
    };
    auto *alt = new QHBoxLayout;
    alt->setSpacing(4);
    Button1 = resimliTus("Button1", QString(), QStringLiteral("Önceki Reklam"), 1);
    Button2 = resimliTus("Button2", QString(), QStringLiteral("Sonraki Reklam"), 0);
    for (QPushButton *b : {Button1, Button2})
        b->setFixedWidth(48);
    gifstokara = new widgets::BusyIndicator(this);
    gifstokara->setObjectName(QStringLiteral("gifstokara"));
    gifstokara->setAccessibleName(QStringLiteral("Yükleniyor"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(widgets::programFontPx(15, true));
    // Room for "99 / 99" from the start: a new text never waits for the layout.
    Label2->setMinimumWidth(110);
    Button1xxx = resimliTus("Button1xxx", QStringLiteral("Kapat"), QStringLiteral("Kapat"), 2);
    Button1xxx->setMinimumWidth(110);
    alt->addWidget(Button1);
    alt->addWidget(Button2);
    alt->addWidget(gifstokara, 0, Qt::AlignVCenter);
    alt->addStretch(1);
    alt->addWidget(Label2, 0, Qt::AlignVCenter);
    alt->addStretch(1);
    alt->addWidget(Button1xxx);
    l->addLayout(alt);

    connect(Button1, &QPushButton::clicked, this, &Tacilisreklam::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacilisreklam::Button2Click);
    connect(Button1xxx, &QPushButton::clicked, this, &Tacilisreklam::Button1xxxClick);
    connect(cxImage1, &QAbstractButton::clicked, this, &Tacilisreklam::cxImage1Click);

    // The dialog sees every key before its controls do.
    installEventFilter(this);
    // Every child created above gets the filter, so a key pressed while a button has focus still
    // reaches FormKeyDown first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Enter and Space close, as any other key, until the user moves on with Tab.
    Button1xxx->setDefault(true);
    Button1xxx->setFocus();
}

Tacilisreklam::~Tacilisreklam() = default;

void Tacilisreklam::Ac(QWidget *sahip, TSQLConnection &bag, const TSonucBilgisi &bilgi)
{
    // A dialog with a parent is centred on the parent's window when shown.
    if (sahip && parentWidget() != sahip)
        setParent(sahip, windowFlags());
    // The dialog owns this clone through a shared_ptr that each background load also holds.
    con = bag.Clone();
    Bilgim.Kopyala(bilgi);
    // Positions are one-based, from 1 to adet.
    sirasi = 1;
    REsimGoster(sirasi);
}

void Tacilisreklam::REsimGoster(int i)
{
    // Nothing loads before Ac has set con. A request made while a load runs is dropped, not
    // queued.
    if (!con || m_yukleniyor)
        return;
    m_yukleniyor = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    gifstokara->start();
    auto y = std::make_shared<Yukleme>();
    // The worker holds its own reference, so the connection outlives the dialog if the dialog
    // closes during a load.
    std::shared_ptr<TSQLConnection> bag = con;
    QPointer<Tacilisreklam> self(this);
    // The lambda captures no pointer to the dialog. It works only on bag and the shared Yukleme.
    Async([bag, i, y] {
        // Whatever goes wrong with one advertisement leaves the dialog as it was.
        try {
            y->baglandi = UzakCagri(*bag, Acilis::Sessiz, [&](TServerMethods1Client &p) {
                y->adet = p.AcilisReklamAdet();
                // The server counts from 0, so position 1 asks for index 0. A null answer leaves
                // alindi false.
                if (const TAcilisEkran *e = p.AcilisREklamVer(i - 1)) {
                    y->oge = *e;
                    y->alindi = true;
                }
            });
            if (y->alindi) {
                QImage resim;
                // HexCoz decodes the picture text and the bytes are read as JPG. If decoding
                // fails, resim stays null and the previous picture is kept.
                if (resim.loadFromData(HexCoz(y->oge.Resim), "JPG"))
                    y->resim = resim;
            }
        } catch (...) {
        }
    })->Await([self, y] {
        // If the dialog was destroyed during the load, self is null and the result is dropped.
        if (self)
            self->yuklemeBitti(*y);
    });
}

void Tacilisreklam::yuklemeBitti(const Yukleme &y)
{
    if (y.adet)
        adet = *y.adet;
    if (y.alindi) {
        Label1->setText(y.oge.Baslik);
        // A blank title falls back to "Reklam" for assistive tools.
        cxImage1->setAccessibleName(y.oge.Baslik.trimmed().isEmpty() ? QStringLiteral("Reklam") : y.oge.Baslik);
        if (!y.resim.isNull())
            cxImage1->setResim(y.resim);
        // The position text is written here as well, because the count may have changed with this
        // load.
        siraYaz();
        // When a load does not bring an advertisement, arama keeps the previous advertisement's
        // command.
        arama = y.oge.Arama;
    }
    // The buttons come back and the spinner stops on every outcome, success or failure.
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    gifstokara->stop();
    m_yukleniyor = false;
    // The connection message is shown only after the dialog has been restored.
    if (!y.baglandi)
        BaglantiKurulamiyorGoster();
}

void Tacilisreklam::siraYaz()
{
    // Position 3 of 7 gives "3 / 7".
    const QString metin = QString::number(sirasi) + QStringLiteral(" / ") + QString::number(adet);
    Label2->setText(metin);
}

void Tacilisreklam::Button1Click()
{
    // This keeps the position at 1 or more.
    if (m_yukleniyor || sirasi <= 1)
        return;
    --sirasi;
    REsimGoster(sirasi);
    siraYaz();
}

void Tacilisreklam::Button2Click()
{
    // Below the count only: a count that shrank since the last load never walks past the end.
    if (m_yukleniyor || sirasi >= adet)
        return;
    ++sirasi;
    REsimGoster(sirasi);
    siraYaz();
}

void Tacilisreklam::Button1xxxClick()
{
    reject();
}

void Tacilisreklam::cxImage1Click()
{
    // A command of only spaces closes the dialog with cancel, so the caller gets an empty string.
    if (arama.trimmed().isEmpty())
        reject();
    else
        accept();
}

bool Tacilisreklam::FormKeyDown(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Left:
        // The arrow key is consumed even while the buttons are disabled during a load, so it never
        // reaches a control.
        if (Button1->isEnabled())
            Button1Click();
        return true;
    case Qt::Key_Right:
        if (Button2->isEnabled())
            Button2Click();
        return true;
    // Keyboard users reach and press the buttons and the picture.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // A modifier on its own (a screen reader's keys among them) is no key press of the user yet.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Insert:
        // Returning false lets the key go on to its target unchanged.
        return false;
    default:
        // Escape, letters and any key not listed above close the dialog with the cancel result.
        reject();
        return true;
    }
}

bool Tacilisreklam::eventFilter(QObject *watched, QEvent *event)
{
    // Keys the dialog leaves alone go on to the control unchanged (their accepted state included,
    // or an ignored key would be handled once more by the dialog).
    if (event->type() == QEvent::KeyPress && FormKeyDown(*static_cast<QKeyEvent *>(event)))
        return true;
    // Events other than consumed key presses take the base class's path.
    return QDialog::eventFilter(watched, event);
}

QString AcilisReklamlariniGoster(QWidget *sahip, TSQLConnection &bag, const TSonucBilgisi &bilgi, int adet)
{
    // With no advertisements, no dialog is built and the command is empty.
    if (adet <= 0)
        return {};
    QString komut;
    {
        // The block scope destroys the form before the return, after its arama has been copied
        // out.
        Tacilisreklam form(sahip);
        form.Ac(sahip, bag, bilgi);
        // In this file, accept() is called only by cxImage1Click, and only when arama is not
        // blank.
        if (services::current().execModal(form) == QDialog::Accepted)
            komut = form.arama;
    }
    return komut;
}
