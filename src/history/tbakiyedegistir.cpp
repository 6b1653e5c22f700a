/*
 * Builds the balance-change dialog: a top panel of read-only part fields, a middle panel of
 * quantity fields with a spin box for the new balance, then the shared change and cancel buttons.
 * The caller fills the labels through the public pointers, passing quantities through
 * MiktarYazisi, and reads adet once the dialog is accepted. Enter pressed in the spin box is
 * caught by the dialog's event filter and accepts without going through the buttons.
 */
#include "tbakiyedegistir.h"

#include "gecmisortak.h"

#include "platform/widgets/theme.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Makes the value label of one form row. It uses plain text so field contents are never read as
// markup, a bold font, and mouse and keyboard selection so the user can copy the value. Its
// accessible name is the row's caption.
QLabel *deger(QWidget *parent, const char *ad, const QString &baslik)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(ad));
    l->setTextFormat(Qt::PlainText);
    l->setFont(widgets::programFontPx(13, true));
    l->setAccessibleName(baslik);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return l;
}

} // namespace

Tbakiyedegistir::Tbakiyedegistir(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("bakiyedegistir"));
    setWindowTitle(QStringLiteral("Bakiye Değiştir"));
    setFont(widgets::programFontPx(13));
    resize(545, 320);
    auto *l = new QVBoxLayout(this);

    auto *ust = new QWidget(this);
    ust->setObjectName(QStringLiteral("Panel1"));
    auto *ul = new QFormLayout(ust);
    // Each row pairs a caption, an object name and the address of the member that receives the new
    // label, so one loop both builds the row and fills the public field.
    const struct {
        const char *baslik;
        const char *ad;
        QLabel **etiket;
    } ustSatirlar[] = {{"Barkod:", "barkod", &barkod},
                       {"Açıklama:", "adi", &adi},
                       {"Finish Kod:", "finishkod", &finishkod},
                       {"Marka:", "marka", &marka},
                       {"Model:", "model", &model}};
    for (const auto &s : ustSatirlar) {
        // The accessible name drops the trailing colon: "Barkod:" becomes "Barkod".
        const QString baslik = QString::fromUtf8(s.baslik);
        *s.etiket = deger(ust, s.ad, baslik.chopped(1));
        ul->addRow(baslik, *s.etiket);
    }
    l->addWidget(ust);

    auto *orta = new QWidget(this);
    orta->setObjectName(QStringLiteral("Panel2"));
    auto *ol = new QFormLayout(orta);
    const struct {
        const char *baslik;
        const char *ad;
        QLabel **etiket;
    } ortaSatirlar[] = {{"Alınan sipariş:", "alinansiparis", &alinansiparis},
                        {"Teslim Edilen:", "teslimedilen", &teslimedilen},
                        {"Elimizde:", "elimizde", &elimizde},
                        {"Eski bakiye:", "eskibakiye", &eskibakiye}};
    for (const auto &s : ortaSatirlar) {
        const QString baslik = QString::fromUtf8(s.baslik);
        *s.etiket = deger(orta, s.ad, baslik.chopped(1));
        ol->addRow(baslik, *s.etiket);
    }
    adet = new QSpinBox(orta);
    adet->setObjectName(QStringLiteral("adet"));
    // Because the range starts at 1, the dialog never yields a zero or negative new balance.
    adet->setRange(1, 1000);
    adet->setValue(1);
    adet->setFont(widgets::programFontPx(20));
    adet->setStyleSheet(QStringLiteral("QSpinBox { background-color: #F6F9FB; }"));
    adet->setAccessibleName(QStringLiteral("Yeni bakiye"));
    // The filter lets Enter in the box accept the dialog; see eventFilter.
    adet->installEventFilter(this);
    ol->addRow(QStringLiteral("Yeni bakiye:"), adet);
    l->addWidget(orta);

    gecmis::degistirVazgec(this, &Button1, &Button2);
    // Focus starts in the new-balance box, so the user can type a number and press Enter at once.
    adet->setFocus();
}

// Uses the default locale with grouping turned off and the shortest precision that reads back
// exactly, so 1234 shows as "1234" and not "1.234".
QString Tbakiyedegistir::MiktarYazisi(double miktar)
{
    QLocale yerel;
    yerel.setNumberOptions(QLocale::OmitGroupSeparator);
    return yerel.toString(miktar, 'f', QLocale::FloatingPointShortest);
}

bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == adet && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Both Return and keypad Enter count. The event is consumed, so the dialog's own Enter
        // handling does not run as well.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Commits text the user typed but has not confirmed, so value() reads what is on
            // screen.
            adet->interpretText();
            // With the range starting at 1, this holds for every value.
            if (adet->value() > 0)
                accept();
            return true; // swallowed either way
        }
    }
    // Other keys and other watched objects go to the base class unchanged.
    return QDialog::eventFilter(watched, event);
}
