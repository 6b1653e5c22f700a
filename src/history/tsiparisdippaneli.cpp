#include "tsiparisdippaneli.h"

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

const QColor kDegerRengi(0x43, 0x4C, 0x58);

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

    auto *bilgiler = new QGroupBox(QStringLiteral("Sipariş Bilgileri"), this);
    bilgiler->setObjectName(QStringLiteral("GroupBox1"));
    bilgiler->setFixedWidth(256);
    auto *bl = new QGridLayout(bilgiler);
    bl->setContentsMargins(6, 2, 6, 2);
    bl->setVerticalSpacing(0);
    struct Satir {
        const char *baslik;
        const char *ad;
        QLabel **etiket;
    };
    const Satir satirlar[] = {
        {"Sipariş Durumu:", "_sipdurun", &_sipdurun}, {"Teslim Cinsi:", "_teslimcinsi", &_teslimcinsi},
        {"Kargo Cinsi:", "_kargocinsi", &_kargocinsi}, {"Kargo:", "_kargo", &_kargo}, {"Veren:", "_veren", &_veren},
    };
    QFont degerYazisi = widgets::programFontPx(11, true);
    int r = 0;
    for (const Satir &s : satirlar) {
        const QString baslik = QString::fromUtf8(s.baslik);
        auto *b = new QLabel(baslik, bilgiler);
        b->setTextFormat(Qt::PlainText);
        bl->addWidget(b, r, 0);
        auto *d = new QLabel(bilgiler);
        d->setObjectName(QLatin1String(s.ad));
        d->setTextFormat(Qt::PlainText);
        d->setFont(degerYazisi);
        QPalette p = d->palette();
        p.setColor(QPalette::WindowText, kDegerRengi);
        d->setPalette(p);
        d->setAccessibleName(baslik.chopped(1));
        d->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        bl->addWidget(d, r, 1);
        *s.etiket = d;
        ++r;
    }
    bl->setColumnStretch(1, 1);
    l->addWidget(bilgiler);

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

    auto *dugmeler = new QWidget(this);
    dugmeler->setObjectName(QStringLiteral("GridPanel2"));
    auto *dl = new QVBoxLayout(dugmeler);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(4);
    Button1 = new QPushButton(QStringLiteral("Kapat"), dugmeler);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), dugmeler);
    Button2->setObjectName(QStringLiteral("Button2"));
    const int genislik = qMax(94, Button2->sizeHint().width());
    for (QPushButton *b : {Button1, Button2}) {
        b->setFixedWidth(genislik);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        dl->addWidget(b);
    }
    l->addWidget(dugmeler);
}

void TSiparisDipPaneli::DipYaz(const TSiparisDipAyrinti &asagi, bool saticiNotu)
{
    _sipdurun->setText(asagi.Durumu);
    _teslimcinsi->setText(asagi.TeslimCinsi);
    _kargocinsi->setText(asagi.KargoCinsi);
    _kargo->setText(asagi.Kargo);
    _veren->setText(asagi.Veren);
    _sizin->setPlainText(satirSonlari(asagi.SizinMesaj));
    _bizim->setPlainText(satirSonlari(asagi.BizimMesaj));
    if (saticiNotu && !asagi.SaticiNotu.trimmed().isEmpty()) {
        _bizim->appendPlainText(QStringLiteral("----------------------"));
        _bizim->appendPlainText(QStringLiteral("Satıcı Notu:"));
        _bizim->appendPlainText(satirSonlari(asagi.SaticiNotu));
    }
}
