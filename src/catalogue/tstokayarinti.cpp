/*
 * Builds the add-to-cart dialog and its read-only money boxes. The constructor lays out the text
 * panel, the picture and the quantity and price form. It wires both quantity boxes to adetChange
 * and each money box's key release to TutarYenile, so the total follows the quantity and any
 * edited price with VAT. A whole quantity lives in adet; MiktarYaz switches to adetKesirli for any
 * other value, and kesirli, miktarKutusu and miktar then read whichever box is shown. OK goes
 * through accept, which asks onayla first; Enter in a quantity box commits its text and does the
 * same.
 */
#include "tstokayarinti.h"

#include "platform/dataset/formatfloat.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "session/ortak.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Display format of every money box, the same one the price-information cell of the stock list
// uses.
const QString kParaBicimi = QStringLiteral("#,###,##0.00");
const QColor kYaziRengi(0x43, 0x4C, 0x58);

// Makes a label with the program font at the given pixel size and the fixed text colour; a null
// name leaves the object name empty, which the constructor uses for the captions of the top panel.
QLabel *etiket(const QString &text, const char *name, int pixels, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setFont(widgets::programFontPx(pixels));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kYaziRengi);
    l->setPalette(pal);
    return l;
}

// Every money box in the bottom form gets the same fixed 121×32 size, so the form column lines up.
TParaKutusu *paraKutusu(const char *name, QWidget *parent)
{
    auto *e = new TParaKutusu(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedSize(121, 32);
    return e;
}

} // namespace

// ---- TParaKutusu ----------------------------------------------------------------------------

TParaKutusu::TParaKutusu(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Goes through setValue so that m_shown is set and Value() returns 0 while the box is
    // untouched.
    setValue(0);
}

void TParaKutusu::setValue(double v)
{
    // The exact double is kept beside its formatted text because the text shows only two decimals.
    m_value = v;
    m_shown = data::FormatFloat(kParaBicimi, v);
    setText(m_shown);
}

double TParaKutusu::Value() const
{
    // Untouched text returns the stored value rather than the rounded display; for example, 12.345
    // shown as "12.35" still reads back as 12.345.
    if (text() == m_shown)
        return m_value;
    QString typed = text().trimmed();
    // Group separators are stripped before parsing, so in a locale that groups with '.' and uses
    // ',' for decimals, a typed "1.234,50" reads as 1234.5.
    typed.remove(locale().groupSeparator());
    bool ok = false;
    const double v = locale().toDouble(typed, &ok);
    // Text that cannot be read falls back to the last value given to setValue.
    return ok ? v : m_value;
}

void TParaKutusu::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept(); // swallowed: Enter in a price box does not close the dialog
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TParaKutusu::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    // Emitted after every key release, even for keys that changed nothing, so listeners recompute
    // from the current text each time.
    Q_EMIT tusBirakildi();
}

// ---- Tstokayarinti --------------------------------------------------------------------------

Tstokayarinti::Tstokayarinti(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("stokayarinti"));
    setWindowTitle(QStringLiteral("Sepete Ekle"));
    setFont(widgets::programFontPx(11));
    // The fixed size is the base of resimAlani, together with the two panel heights set below.
    setFixedSize(550, 631);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Top panel: the part's texts.
    auto *ust = new QWidget(this);
    ust->setObjectName(QStringLiteral("Panel1"));
    ust->setFixedHeight(97);
    auto *ustGrid = new QGridLayout(ust);
    ustGrid->setContentsMargins(12, 6, 12, 6);
    ustGrid->setHorizontalSpacing(8);
    ustGrid->setVerticalSpacing(2);
    // Each caption is paired with the member pointer that receives its value label; adlar gives
    // the object names in the same order, and the loop count of 5 must match both arrays.
    const std::pair<const char *, QLabel **> satirlar[] = {
        {"Barkod:", &barkod}, {"Açıklama:", &adi}, {"Finish Kod:", &finishkod}, {"Marka:", &marka}, {"Model:", &model},
    };
    const char *adlar[] = {"barkod", "adi", "finishkod", "marka", "model"};
    for (int i = 0; i < 5; ++i) {
        QLabel *baslik = etiket(QString::fromUtf8(satirlar[i].first), nullptr, 11, ust);
        baslik->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLabel *deger = etiket(QString(), adlar[i], 11, ust);
        deger->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The value label is announced under its caption's text, because the label itself carries
        // no caption.
        deger->setAccessibleName(baslik->text());
        *satirlar[i].second = deger;
        ustGrid->addWidget(baslik, i, 0);
        ustGrid->addWidget(deger, i, 1);
    }
    ustGrid->setColumnStretch(1, 1);
    root->addWidget(ust);

    // The picture fills the middle.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAccessibleName(QStringLiteral("Stok Resmi"));
    // An ignored size policy stops a large pixmap from pushing against the dialog's fixed size;
    // the picture is fitted to resimAlani instead.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    root->addWidget(Image1, 1);

    // Bottom panel: quantity, prices, total and the two buttons.
    auto *alt = new QWidget(this);
    alt->setObjectName(QStringLiteral("Panel2"));
    alt->setFixedHeight(190);
    auto *altSatir = new QHBoxLayout(alt);
    altSatir->setContentsMargins(12, 6, 6, 6);
    altSatir->setSpacing(6);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(2);
    Label1 = etiket(QStringLiteral("Adet:"), "Label1", 20, alt);
    adet = new QSpinBox(alt);
    adet->setObjectName(QStringLiteral("adet"));
    adet->setFixedSize(281, 34);
    adet->setFont(widgets::programFontPx(20));
    // MiktarYaz uses this 1 to 10000 range to decide whether a quantity still fits in adet.
    adet->setRange(1, 10000);
    adet->setValue(1);
    {
        QPalette pal = adet->palette();
        pal.setColor(QPalette::Base, QColor(0xF6, 0xF9, 0xFB));
        adet->setPalette(pal);
    }
    // Copies adet's size, font and palette and stays hidden until MiktarYaz needs it; it shares
    // adet's grid cell.
    adetKesirli = new QDoubleSpinBox(alt);
    adetKesirli->setObjectName(QStringLiteral("adetKesirli"));
    adetKesirli->setFixedSize(adet->size());
    adetKesirli->setFont(adet->font());
    adetKesirli->setPalette(adet->palette());
    adetKesirli->hide();
    Label2 = etiket(QStringLiteral("Fiyat:"), "Label2", 20, alt);
    birimfiyat = paraKutusu("birimfiyat", alt);
    indirimoran = etiket(QStringLiteral("İndirim:"), "indirimoran", 20, alt);
    indtutar = paraKutusu("indtutar", alt);
    Label3 = etiket(QStringLiteral("KDV Dahil:"), "Label3", 20, alt);
    kdvdahiltutar = paraKutusu("kdvdahiltutar", alt);
    sLabel6 = etiket(QStringLiteral("Tutar:"), "sLabel6", 20, alt);
    geneltutar = paraKutusu("geneltutar", alt);
    // Each label is made the buddy of its box so that the label's shortcut moves focus to that
    // box.
    const std::pair<QLabel *, QWidget *> alanlar[] = {
        {Label1, adet}, {Label2, birimfiyat}, {indirimoran, indtutar}, {Label3, kdvdahiltutar}, {sLabel6, geneltutar},
    };
    int r = 0;
    for (const auto &[l, w] : alanlar) {
        l->setBuddy(w);
        form->addWidget(l, r, 0, Qt::AlignLeft | Qt::AlignVCenter);
        form->addWidget(w, r, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++r;
    }
    // Placed in the same cell as adet, with only one of the two visible at a time.
    form->addWidget(adetKesirli, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // An empty stretching third column keeps the fixed-width boxes packed to the left.
    form->setColumnStretch(2, 1);
    altSatir->addLayout(form, 1);

    auto *tuslar = new QWidget(alt);
    tuslar->setFixedWidth(133);
    auto *tusDuzen = new QVBoxLayout(tuslar);
    tusDuzen->setContentsMargins(16, 0, 16, 0);
    tusDuzen->setSpacing(8);
    QFont kalin = widgets::programFontPx(11, true);
    ParcaliTus1 = new QPushButton(tuslar);
    ParcaliTus1->setObjectName(QStringLiteral("ParcaliTus1"));
    ParcaliTus1->setText(QStringLiteral("Sipariş\nekle"));
    ParcaliTus1->setAccessibleName(QStringLiteral("Sipariş ekle"));
    ParcaliTus1->setFixedSize(100, 81);
    ParcaliTus1->setFont(kalin);
    ParcaliTus2 = new QPushButton(QStringLiteral("Vazgeç"), tuslar);
    ParcaliTus2->setObjectName(QStringLiteral("ParcaliTus2"));
    ParcaliTus2->setFixedSize(100, 65);
    ParcaliTus2->setFont(kalin);
    // Enter on a focused button presses it; Enter elsewhere is handled by the boxes.
    for (QPushButton *b : {ParcaliTus1, ParcaliTus2}) {
        b->setAutoDefault(true);
        b->setDefault(false);
    }
    tusDuzen->addStretch();
    tusDuzen->addWidget(ParcaliTus1);
    tusDuzen->addWidget(ParcaliTus2);
    tusDuzen->addStretch();
    altSatir->addWidget(tuslar);
    root->addWidget(alt);

    // Connected to this class's accept override, so onayla runs before the dialog closes.
    connect(ParcaliTus1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ParcaliTus2, &QPushButton::clicked, this, &QDialog::reject);
    // MiktarYaz's setValue calls also emit valueChanged, so writing a quantity recomputes both
    // totals.
    connect(adet, &QSpinBox::valueChanged, this, &Tstokayarinti::adetChange);
    connect(adetKesirli, &QDoubleSpinBox::valueChanged, this, &Tstokayarinti::adetChange);
    for (TParaKutusu *kutu : {birimfiyat, indtutar, kdvdahiltutar, geneltutar})
        connect(kutu, &TParaKutusu::tusBirakildi, this, &Tstokayarinti::TutarYenile);
    // The filter turns Enter in either quantity box into OK.
    adet->installEventFilter(this);
    adetKesirli->installEventFilter(this);

    Image1->setPixmap(yerTutucuResim());
    // Tab moves from the quantity straight to "Sipariş ekle", skipping the read-only money boxes.
    setTabOrder(adet, ParcaliTus1);
    adet->setFocus();
}

QPixmap Tstokayarinti::yerTutucuResim()
{
    return widgets::noPicture(QSize(320, 240));
}

// Width is 550 minus 12 px margins on each side, which gives 526; height is 631 minus the 97 and
// 190 px panels minus 8, which gives 336.
QSize Tstokayarinti::resimAlani() { return {550 - 24, 631 - 97 - 190 - 8}; }

void Tstokayarinti::ResimGoster(const QImage &photo)
{
    Image1->setPixmap(widgets::fittedPhoto(photo, resimAlani(), devicePixelRatioF()));
}

bool Tstokayarinti::kesirli() const
{
    // Uses isHidden rather than isVisible so that the answer is right before the dialog is shown.
    return !adetKesirli->isHidden();
}

QWidget *Tstokayarinti::miktarKutusu() const
{
    return kesirli() ? static_cast<QWidget *>(adetKesirli) : adet;
}

void Tstokayarinti::MiktarYaz(double miktar)
{
    // A whole quantity inside adet's range goes to adet; 5 goes to adet, while 2.5, 0 or 20000 go
    // to adetKesirli.
    if (miktar == std::floor(miktar) && miktar >= adet->minimum() && miktar <= adet->maximum()) {
        adet->setValue(static_cast<int>(miktar));
        return;
    }
    // As many decimals as the quantity has (up to 6), at least 3 for a fraction, so that it is
    // shown unchanged and another fraction can be typed.
    QString yazi = QString::number(miktar, 'f', 6);
    while (yazi.endsWith(QLatin1Char('0')))
        yazi.chop(1);
    int ondalik = int(yazi.size() - yazi.indexOf(QLatin1Char('.')) - 1);
    if (ondalik > 0)
        ondalik = std::max(ondalik, 3);
    const double adim = std::pow(10.0, -ondalik);
    adetKesirli->setDecimals(ondalik);
    adetKesirli->setSingleStep(ondalik > 0 ? adim : 1.0);
    // For a positive quantity the lower bound is the smaller of the quantity and one step, so the
    // given value fits; otherwise it is 0. The upper bound is at least 10000, and 20000 raises it
    // to 20000.
    adetKesirli->setRange(miktar > 0 ? std::min(miktar, adim) : 0.0, std::max(10000.0, miktar));
    adetKesirli->setValue(miktar);
    // The exact quantity and the text the box shows for it are kept, so that miktar can return the
    // value unrounded while the text is unchanged.
    m_kesirliMiktar = miktar;
    m_kesirliYazi = adetKesirli->cleanText();
    adet->hide();
    adetKesirli->show();
    // The label shortcut and the tab order follow the box that is now shown.
    Label1->setBuddy(adetKesirli);
    setTabOrder(adetKesirli, ParcaliTus1);
}

double Tstokayarinti::miktar() const
{
    if (kesirli() && adetKesirli->cleanText() == m_kesirliYazi)
        return m_kesirliMiktar;
    bool ok = false;
    // Otherwise reads the shown box's text in the locale; text that cannot be read counts as 1.
    const double v = locale().toDouble((kesirli() ? adetKesirli->cleanText() : adet->cleanText()), &ok);
    return ok ? v : 1;
}

void Tstokayarinti::accept()
{
    // Without an onayla the dialog accepts directly; with one, false leaves it open with its
    // entries kept.
    if (onayla && !onayla())
        return;
    QDialog::accept();
}

void Tstokayarinti::TutarHesapla()
{
    // Uses the kdvlifiyat field and miktar(), so an untouched fractional quantity enters the total
    // exactly.
    geneltutar->setValue(IkiHaneYuvarla(miktar() * kdvlifiyat));
}

void Tstokayarinti::TutarYenile()
{
    // Reads the price with VAT box and the spin box's own value, so this total follows a
    // hand-edited price.
    geneltutar->setValue(
        IkiHaneYuvarla(kdvdahiltutar->Value() * (kesirli() ? adetKesirli->value() : double(adet->value()))));
}

void Tstokayarinti::adetChange()
{
    // TutarYenile runs second, so its result is the one left in geneltutar.
    TutarHesapla();
    TutarYenile();
}

void Tstokayarinti::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events, such as restoring a minimised window, keep the current selection
    // and focus.
    if (e->spontaneous())
        return;
    TutarHesapla();
    // The cast holds because both quantity boxes are QAbstractSpinBox subclasses.
    auto *kutu = static_cast<QAbstractSpinBox *>(miktarKutusu());
    kutu->selectAll();
    kutu->setFocus();
}

bool Tstokayarinti::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == adet || watched == adetKesirli) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Commits the typed text first, so that the value and the recomputed total match what
            // is on screen before accept asks onayla; returning true stops default Enter handling.
            static_cast<QAbstractSpinBox *>(watched)->interpretText();
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
