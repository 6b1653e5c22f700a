/*
 * Implements the price-change dialog: two money spin boxes for price and discount rate, and two
 * labels previewing the net and VAT-inclusive price. Doldur sets the starting values without
 * recomputing; after that FiyatHesapla runs both on valueChanged and, through the event filter, on
 * every key release in either box.
 */
#include "tfiyatdegistir.h"

#include "gecmisortak.h"

#include "platform/dataset/formatfloat.h"
#include "platform/widgets/theme.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox *paraKutusu(QWidget *parent, const char *ad, const QString &baslik, double enCok)
{
    auto *k = new QDoubleSpinBox(parent);
    k->setObjectName(QLatin1String(ad));
    k->setDecimals(2);
    // Values are clamped to 0..enCok, so neither price nor rate can go negative.
    k->setRange(0, enCok);
    k->setSuffix(QStringLiteral(" TL"));
    k->setGroupSeparatorShown(true);
    k->setButtonSymbols(QAbstractSpinBox::NoButtons);
    k->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    k->setFont(widgets::programFontPx(20));
    k->setAccessibleName(baslik);
    return k;
}

QLabel *onizleme(QWidget *parent, const char *ad, const QString &baslik)
{
    auto *l = new QLabel(QStringLiteral("Net Fiyat:"), parent);
    l->setObjectName(QLatin1String(ad));
    l->setTextFormat(Qt::PlainText);
    l->setFont(widgets::programFontPx(20, true));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setAccessibleName(baslik);
    return l;
}

} // namespace

// Qt::Tool makes it a tool window over its owner.
Tfiyatdegistir::Tfiyatdegistir(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("fiyatdegistir"));
    setWindowTitle(QStringLiteral("Fiyat Değiştir"));
    setFont(widgets::programFontPx(13));
    resize(432, 246);
    auto *l = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    _fiyat = paraKutusu(this, "_fiyat", QStringLiteral("Fiyat"), 1e9);
    _iskonto = paraKutusu(this, "_iskonto", QStringLiteral("İndirim Oranı %"), 100);
    LBLNET = onizleme(this, "LBLNET", QStringLiteral("Net Fiyat"));
    LABELKDV = onizleme(this, "LABELKDV", QStringLiteral("KDV Dahil Fiyat"));
    form->addRow(QStringLiteral("Fiyat:"), _fiyat);
    form->addRow(QStringLiteral("İndirim Oranı %:"), _iskonto);
    form->addRow(QStringLiteral("Net Fiyat:"), LBLNET);
    form->addRow(QStringLiteral("KDV Dahil Fiyat:"), LABELKDV);
    l->addLayout(form);
    gecmis::degistirVazgec(this, &Button1, &Button2);
    for (QDoubleSpinBox *k : {_fiyat, _iskonto}) {
        k->installEventFilter(this);
        // Arrow keys, the wheel and pasting change the value without a typed key.
        connect(k, &QDoubleSpinBox::valueChanged, this, &Tfiyatdegistir::FiyatHesapla);
    }
    _fiyat->setFocus();
}

void Tfiyatdegistir::Doldur(double fiyat, double iskonto)
{
    // The blockers stop valueChanged from running FiyatHesapla here, so the previews keep their
    // initial text.
    const QSignalBlocker b1(_fiyat);
    const QSignalBlocker b2(_iskonto);
    _fiyat->setValue(fiyat);
    _iskonto->setValue(iskonto);
}

void Tfiyatdegistir::FiyatHesapla()
{
    const double fiyat = _fiyat->value();
    const double iskonto = _iskonto->value();
    // Worked example: price 200, rate 10 gives net 200 − 10 × 200 / 100 = 180 and a VAT-inclusive
    // 216; at rate 0 the net is the price.
    const double net = iskonto > 0 ? fiyat - iskonto * fiyat / 100 : fiyat;
    LBLNET->setText(data::FormatFloat(QStringLiteral("#,###,##00.00"), net));
    LABELKDV->setText(data::FormatFloat(QStringLiteral("#,###,##00.00"), net * 1.2));
}

bool Tfiyatdegistir::eventFilter(QObject *watched, QEvent *event)
{
    // A key that changes the value also fires valueChanged, so it recomputes twice, with the same
    // result.
    if ((watched == _fiyat || watched == _iskonto) && event->type() == QEvent::KeyRelease)
        FiyatHesapla();
    // The base filter is still called, so the boxes get their key events as usual.
    return QDialog::eventFilter(watched, event);
}
