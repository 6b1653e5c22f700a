/*
 * Builds the cart totals panel as a two-column grid: captions on the left and right-aligned value
 * labels on the right. The value labels are filled either from a cart total or from ready-made
 * texts. The constructor makes every label through one helper, so all of them share font, colour
 * and plain-text format. It also stores the five value labels in the public pointers that Yaz and
 * YazMetin write to. Yaz only formats the amounts and hands them to YazMetin, so both paths end in
 * the same five setText calls.
 */
#include "ttoplampaneli.h"

#include "sepettoplam.h"

#include "platform/widgets/theme.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QColor kYaziRengi(0x43, 0x4C, 0x58);

// Makes one label with the 13-pixel program font, bold when kalin, and the panel's text colour set
// through the palette's WindowText role. The given horizontal alignment is always combined with
// vertical centring, and a null name leaves the object name unset.
QLabel *etiket(QWidget *parent, const char *name, const QString &text, bool kalin, Qt::Alignment hiza)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setFont(widgets::programFontPx(13, kalin));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kYaziRengi);
    l->setPalette(p);
    l->setAlignment(hiza | Qt::AlignVCenter);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TToplamPaneli::TToplamPaneli(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel6"));
    setMinimumWidth(200); // the cart's whole order panel still fits a 1024-pixel screen
    auto *tl = new QGridLayout(this);
    tl->setContentsMargins(6, 2, 6, 2);
    tl->setVerticalSpacing(0);
    // One table row: the caption, then the object name and initial text of its value label, and
    // the member pointer that receives that label.
    struct Satir {
        const char *baslik;
        const char *ad;
        const char *ilk;
        QLabel **etiket;
    };
    const Satir satirlar[] = {
        {"Toplam:", "aratoplaml", "Aratoplam:", &aratoplaml},
        {"İndirim Toplam:", "indiriml", "İndirim Toplam:", &indiriml},
        {"Ara Toplam:", "nettutarl", "İndirim Toplam:", &nettutarl},
        {"Vergi:", "vergil", "Vergi:", &vergil},
        {"Genel Toplam:", "geneltoplaml", "Genel Toplam:", &geneltoplaml},
    };
    int r = 0;
    for (const Satir &s : satirlar) {
        // Only the fifth row (r == 4, the grand total) is bold, for both its caption and its
        // value.
        const bool son = r == 4;
        const QString baslik = QString::fromUtf8(s.baslik);
        // The caption label stays unnamed and is not kept. Only the value label is named, stored
        // and given the caption as its accessible name.
        tl->addWidget(etiket(this, nullptr, baslik, son, Qt::AlignLeft), r, 0);
        *s.etiket = etiket(this, s.ad, QString::fromUtf8(s.ilk), son, Qt::AlignRight);
        (*s.etiket)->setAccessibleName(baslik);
        tl->addWidget(*s.etiket, r, 1);
        ++r;
    }
    // Column 1 takes all extra width, so the captions keep their natural width and the values sit
    // at the right edge.
    tl->setColumnStretch(1, 1);
}

void TToplamPaneli::Yaz(const TSepetToplam &t, bool genelIkiHane)
{
    // Only the grand total switches to GenelToplamYazisi when genelIkiHane is set; the other four
    // amounts always use TutarYazisi.
    YazMetin(TutarYazisi(t.ara), TutarYazisi(t.ind), TutarYazisi(t.net), TutarYazisi(t.vergi),
             genelIkiHane ? GenelToplamYazisi(t.genel) : TutarYazisi(t.genel));
}

void TToplamPaneli::YazMetin(const QString &ara, const QString &ind, const QString &net, const QString &vergi,
                             const QString &genel)
{
    // Texts are set exactly as given, with no formatting. This relies on the constructor having
    // created all five labels.
    aratoplaml->setText(ara);
    indiriml->setText(ind);
    nettutarl->setText(net);
    vergil->setText(vergi);
    geneltoplaml->setText(genel);
}
