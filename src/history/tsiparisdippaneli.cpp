/*
 * Builds the order footer as one horizontal row: the info group, the two read-only note boxes, the
 * totals group holding a TToplamPaneli, and the close and export buttons. DipYaz fills the labels
 * and notes from a TSiparisDipAyrinti. DipYaz uses the label and note pointers without checking
 * them, so it relies on the constructor having filled them.
 */
#include "tsiparisdippaneli.h"

#include "gecmisortak.h"

#include "platform/widgets/theme.h"
#include "remote/records/baglantiu.h"
#include "session/ttoplampaneli.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The notes are shown read-only, so the text can be selected but not edited. Tab moves focus on to
// the next widget instead of staying in the box.
QPlainTextEdit *not_(QWidget *parent, const char *ad, const QString &baslik)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(ad));
    m->setReadOnly(true);
    m->setAccessibleName(baslik);
    m->setTabChangesFocus(true);
    return m;
}

// Notes typed in a multi-line box travel with CR LF line breaks.
QString satirSonlari(QString metin)
{
    // For example "a\r\nb" becomes "a\nb", so each line of the note shows once; a lone CR or LF is
    // left as it is.
    return metin.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TSiparisDipPaneli::TSiparisDipPaneli(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(138);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(4);

    l->addWidget(gecmis::bilgiGrubu(this, QStringLiteral("Sipariş Bilgileri"), 256,
                                    {{"Sipariş Durumu:", "_sipdurun", &_sipdurun},
                                     {"Teslim Cinsi:", "_teslimcinsi", &_teslimcinsi},
                                     {"Kargo Cinsi:", "_kargocinsi", &_kargocinsi},
                                     {"Kargo:", "_kargo", &_kargo},
                                     {"Veren:", "_veren", &_veren}}));

    auto *notlar = new QWidget(this);
    notlar->setObjectName(QStringLiteral("GridPanel1"));
    auto *nl = new QHBoxLayout(notlar);
    nl->setContentsMargins(0, 0, 0, 0);
    auto *sizinGrup = new QGroupBox(QStringLiteral("Mesajınız:"), notlar);
    auto *sl = new QVBoxLayout(sizinGrup);
    sl->setContentsMargins(4, 2, 4, 2);
    _sizin = not_(sizinGrup, "_sizin", QStringLiteral("Mesajınız"));
    sl->addWidget(_sizin);
    auto *bizimGrup = new QGroupBox(QStringLiteral("Siparişi Alanın Notu:"), notlar);
    auto *zl = new QVBoxLayout(bizimGrup);
    zl->setContentsMargins(4, 2, 4, 2);
    _bizim = not_(bizimGrup, "_bizim", QStringLiteral("Siparişi Alanın Notu"));
    zl->addWidget(_bizim);
    // The notes panel is the only widget in the row added with a stretch, so it takes all spare
    // width. The two note groups then split that width equally.
    nl->addWidget(sizinGrup, 1);
    nl->addWidget(bizimGrup, 1);
    l->addWidget(notlar, 1);

    auto *tutar = new QGroupBox(QStringLiteral("Tutar"), this);
    tutar->setObjectName(QStringLiteral("GroupBox4"));
    auto *tl = new QVBoxLayout(tutar);
    tl->setContentsMargins(0, 0, 0, 0);
    toplam = new TToplamPaneli(tutar);
    tl->addWidget(toplam);
    l->addWidget(tutar);

    l->addWidget(gecmis::dugmeSutunu(this, "GridPanel2", QStringLiteral("Kapat"), "Button1", &Button1, &Button2));
}

void TSiparisDipPaneli::DipYaz(const TSiparisDipAyrinti &asagi, bool saticiNotu)
{
    _sipdurun->setText(asagi.Durumu);
    _teslimcinsi->setText(asagi.TeslimCinsi);
    _kargocinsi->setText(asagi.KargoCinsi);
    _kargo->setText(asagi.Kargo);
    _veren->setText(asagi.Veren);
    // setPlainText replaces the earlier text, so calling DipYaz for another order leaves nothing
    // of the previous order's notes.
    _sizin->setPlainText(satirSonlari(asagi.SizinMesaj));
    _bizim->setPlainText(satirSonlari(asagi.BizimMesaj));
    // The seller's note is appended only when asked for and not blank after trimming. A note of "
    // \r\n" adds nothing, so the hyphen separator never appears on its own.
    if (saticiNotu && !asagi.SaticiNotu.trimmed().isEmpty()) {
        _bizim->appendPlainText(QStringLiteral("----------------------"));
        _bizim->appendPlainText(QStringLiteral("Satıcı Notu:"));
        _bizim->appendPlainText(satirSonlari(asagi.SaticiNotu));
    }
}
