/*
 * Shows an order-confirmation tool window: a fixed-pitch summary label, a red note label and the
 * question, above Evet, Yazdır and Hayır buttons. Evet accepts, Hayır rejects and Yazdır forwards
 * to yazdirIstendi. Ctrl+P is claimed during ShortcutOverride so it reaches keyPressEvent, which
 * clicks Yazdır. SiparisOzetiYaz builds the summary text, whose padded labels line up in the
 * fixed-pitch font.
 */
#include "tonaysip.h"

#include "platform/widgets/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Expects a key event. It matches Ctrl+P with the keypad flag ignored, so any other modifier, such
// as Shift, fails the match.
bool yazdirTusu(const QEvent *e)
{
    const auto *k = static_cast<const QKeyEvent *>(e);
    return k->key() == Qt::Key_P && (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Picks a family from the listed monospace fonts. The style hint and fixed pitch keep the
// summary's padded labels aligned.
QFont sabitAralikli()
{
    QFont f(widgets::resolveFamily({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                    QStringLiteral("Cousine"), QStringLiteral("DejaVu Sans Mono"),
                                    QStringLiteral("Noto Mono")}));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(16);
    f.setBold(true);
    return f;
}

// Margins around a label, kept whatever the look's style sheet says about labels.
void kenarliEkle(QVBoxLayout *layout, QWidget *w, int stretch = 0)
{
    auto *kenar = new QVBoxLayout;
    kenar->setContentsMargins(30, 10, 30, 30);
    kenar->addWidget(w);
    layout->addLayout(kenar, stretch);
}

QLabel *etiket(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Plain text, so summary values are never read as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TONAYSIP::TONAYSIP(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("ONAYSIP"));
    setWindowTitle(QStringLiteral("Sipariş Onay"));
    setFont(widgets::programFontPx(13));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Label2 = etiket(this, "Label2");
    Label2->setFont(sabitAralikli());
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1 gives the summary any extra height.
    kenarliEkle(layout, Label2, 1);

    Label3 = etiket(this, "Label3");
    Label3->setFont(sabitAralikli());
    Label3->setWordWrap(true);
    // Red whatever the look says.
    Label3->setStyleSheet(QStringLiteral("color: #FF0000;"));
    kenarliEkle(layout, Label3);

    Label1 = etiket(this, "Label1");
    Label1->setFont(widgets::programFontPx(20, true));
    Label1->setText(QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(59);
    layout->addWidget(Label1);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(12, 8, 12, 8);
    Button1 = new QPushButton(QStringLiteral("Evet"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(128, 35);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Hayır"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedSize(128, 35);
    ButtonYazdir = new QPushButton(QStringLiteral("Yazdır"), panel);
    ButtonYazdir->setObjectName(QStringLiteral("ButtonYazdir"));
    ButtonYazdir->setAccessibleName(QStringLiteral("Sipariş özetini yazdır"));
    ButtonYazdir->setToolTip(QStringLiteral("Yazdır (Ctrl+P)"));
    ButtonYazdir->setAutoDefault(false);
    ButtonYazdir->setFixedSize(128, 35);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(ButtonYazdir);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    layout->addWidget(panel);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonYazdir, &QPushButton::clicked, this, &TONAYSIP::yazdirIstendi);
    setTabOrder(Button1, ButtonYazdir);
    setTabOrder(ButtonYazdir, Button2);
    resize(527, 444);
}

void TONAYSIP::showEvent(QShowEvent *e)
{
    // Grows to the summary's size and stays centred on the owner.
    adjustSize();
    // Grows to fit the summary but never shrinks below the starting size.
    resize(size().expandedTo(QSize(527, 444)));
    if (QWidget *owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(e);
}

bool TONAYSIP::event(QEvent *e)
{
    // Accepting the override stops another Ctrl+P shortcut from taking the key, so it arrives in
    // keyPressEvent.
    if (e->type() == QEvent::ShortcutOverride && yazdirTusu(e)) {
        e->accept();
        return true;
    }
    return QDialog::event(e);
}

void TONAYSIP::keyPressEvent(QKeyEvent *e)
{
    if (yazdirTusu(e)) {
        e->accept();
        // Auto-repeat is skipped, so holding the keys prints once. A hidden or disabled Yazdır
        // button swallows the key without printing.
        if (!e->isAutoRepeat() && ButtonYazdir->isVisible() && ButtonYazdir->isEnabled())
            ButtonYazdir->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

QString SiparisOzetiYaz(const TSiparisOzeti &o)
{
    // Labels are padded to one width so the colons line up. "Kargo" appears twice: once for the
    // cargo type and once for the firm.
    const QStringList satirlar{
        QStringLiteral("Kullanıcı: ") + o.kullanici, QStringLiteral("Cari     : ") + o.cari,
        QStringLiteral("Teslim   : ") + o.teslim,    QStringLiteral("Kargo    : ") + o.kargoTuru,
        QStringLiteral("Tutar    : ") + o.tutar,     QStringLiteral("Kargo    : ") + o.kargoFirma,
        QStringLiteral("Açıklama : ") + o.aciklama,
    };
    // Lines are joined with CRLF.
    return satirlar.join(QStringLiteral("\r\n"));
}
