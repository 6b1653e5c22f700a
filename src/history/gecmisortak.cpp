/*
 * Builds the pieces every history window shares: a configured grid, screen-relative window
 * placement, a captioned group of value labels, a two-button column, a Değiştir/Vazgeç row and the
 * Excel export with its error display. Each builder creates its widgets as children of the widget
 * it is given. Builders that create labels or buttons hand them back through pointer-to-pointer
 * arguments, so one call also fills the caller's member fields. izgaraKur applies options and
 * styles before the columns; callers then attach footers and a dataset themselves.
 */
#include "gecmisortak.h"

#include "gecmiskolonlari.h"

#include "platform/grid/datagrid.h"
#include "platform/services/mesaj.h"
#include "platform/widgets/theme.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace gecmis {

// The grid is parented to `parent`, so Qt deletes it with the parent unless the caller deletes it
// first. Its inner view gets its own object name, `gorunum`.
grid::DataGrid *izgaraKur(QWidget *parent, const char *ad, const char *gorunum, const QList<grid::Column> &kolonlar,
                          const grid::ViewOptions &secenekler, int yaziBoyu)
{
    auto *g = new grid::DataGrid(parent);
    g->setObjectName(QLatin1String(ad));
    g->view()->setObjectName(QLatin1String(gorunum));
    g->setOptions(secenekler);
    g->setStyles(gecmisStilleri(yaziBoyu));
    g->setColumns(kolonlar);
    return g;
}

void pencereYerlestir(QWidget *pencere, int sol, int ust, int yatayPay, int dikeyPay)
{
    // A window not yet on a screen falls back to the primary screen; with neither, the geometry is
    // left unchanged.
    const QScreen *ekran = pencere->screen() ? pencere->screen() : QGuiApplication::primaryScreen();
    if (!ekran)
        return;
    const QRect alan = ekran->availableGeometry();
    // Size is the available area less the margins, floored at 400×300. For example, a 1920×1040
    // area with yatayPay 80 and dikeyPay 150 gives 1840×890, while a 440-wide area with yatayPay
    // 80 gives 400, not 360.
    const int genislik = qMax(400, alan.width() - yatayPay);
    const int yukseklik = qMax(300, alan.height() - dikeyPay);
    // Negative `ust` centres vertically: an 890-high window on a 1040-high area whose top is 0
    // gets y = (1040 − 890) / 2 = 75. `sol` and `ust` are offsets from the area's left and top,
    // not the screen's origin.
    const int y = ust >= 0 ? alan.top() + ust : alan.top() + (alan.height() - yukseklik) / 2;
    pencere->setGeometry(alan.left() + sol, y, genislik, yukseklik);
}

QGroupBox *bilgiGrubu(QWidget *parent, const QString &baslik, int genislik, std::initializer_list<BilgiSatiri> satirlar)
{
    auto *grup = new QGroupBox(baslik, parent);
    grup->setObjectName(QStringLiteral("GroupBox1"));
    grup->setFixedWidth(genislik);
    auto *bl = new QGridLayout(grup);
    bl->setContentsMargins(6, 2, 6, 2);
    bl->setVerticalSpacing(0);
    const QFont degerYazisi = widgets::programFontPx(11, true);
    int r = 0;
    for (const BilgiSatiri &s : satirlar) {
        const QString yazi = QString::fromUtf8(s.baslik);
        auto *b = new QLabel(yazi, grup);
        b->setTextFormat(Qt::PlainText);
        bl->addWidget(b, r, 0);
        auto *d = new QLabel(grup);
        d->setObjectName(QLatin1String(s.ad));
        d->setTextFormat(Qt::PlainText);
        d->setFont(degerYazisi);
        QPalette p = d->palette();
        p.setColor(QPalette::WindowText, widgets::colors::legendText);
        d->setPalette(p);
        // chopped(1) drops the caption's last character, its colon, so "Tarih:" becomes the
        // accessible name "Tarih".
        d->setAccessibleName(yazi.chopped(1));
        d->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Each row puts the caption in column 0 and the value in column 1. The label is written
        // back through s.etiket, so the caller's field points at it once this returns.
        bl->addWidget(d, r, 1);
        *s.etiket = d;
        ++r;
    }
    // Column 1 takes all the spare width, so values line up after the widest caption.
    bl->setColumnStretch(1, 1);
    return grup;
}

QWidget *dugmeSutunu(QWidget *parent, const char *panelAdi, const QString &ustYazi, const char *ustAdi,
                     QPushButton **ust, QPushButton **excel)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(panelAdi));
    auto *dl = new QVBoxLayout(panel);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(4);
    *ust = new QPushButton(ustYazi, panel);
    (*ust)->setObjectName(QLatin1String(ustAdi));
    *excel = new QPushButton(QStringLiteral("Excel Kaydet"), panel);
    (*excel)->setObjectName(QStringLiteral("Button2"));
    // The shared width is the larger of 94 and the Excel Kaydet button's size hint; the top
    // button's own hint is not consulted. Both buttons expand vertically to share the panel's
    // height.
    const int genislik = qMax(94, (*excel)->sizeHint().width());
    for (QPushButton *b : {*ust, *excel}) {
        b->setFixedWidth(genislik);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        dl->addWidget(b);
    }
    return panel;
}

void degistirVazgec(QDialog *dialog, QPushButton **degistir, QPushButton **vazgec)
{
    auto *satir = new QHBoxLayout;
    satir->addStretch(1);
    *degistir = new QPushButton(QStringLiteral("Değiştir"), dialog);
    (*degistir)->setObjectName(QStringLiteral("Button1"));
    *vazgec = new QPushButton(QStringLiteral("Vazgeç"), dialog);
    (*vazgec)->setObjectName(QStringLiteral("Button2"));
    satir->addWidget(*degistir);
    satir->addWidget(*vazgec);
    // The static_cast assumes the dialog already has a QBoxLayout. The row is appended after
    // whatever that layout holds, so this should run after the dialog's other content is added.
    static_cast<QBoxLayout *>(dialog->layout())->addLayout(satir);
    QObject::connect(*degistir, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(*vazgec, &QPushButton::clicked, dialog, &QDialog::reject);
}

void excelKaydet(grid::DataGrid *izgara, QWidget *sahibi)
{
    // Only a Failed status reaches the error display; every other status returns silently.
    const grid::ExportResult r = izgara->exportToExcel(sahibi);
    if (r.status == grid::ExportResult::Failed)
        services::ShowException(r.error);
}

} // namespace gecmis
