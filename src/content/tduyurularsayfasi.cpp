/*
 * Builds the announcements grid and loads it in the background each time the tab is shown.
 * sTabSheetduyuruShow disables the grid and starts the wait picture, then runs the server call
 * inside Async on a clone of the context's connection and decodes each hex picture into a QImage
 * there. The Await step fills the rows back on the page. Results pass between the two lambdas only
 * through shared_ptr values that both capture, and a QPointer lets the second step do nothing once
 * the page is gone. The hidden Arama column holds the text that cxGridduyuruBandedDuyuruDblClick
 * hands to komutCalistir.
 */
#include "tduyurularsayfasi.h"

#include "icerikkomutu.h"

#include "platform/widgets/busyindicator.h"
#include "remote/records/mobilstokunit.h"
#include "remote/uzakcagri.h"
#include "session/async.h"
#include "session/ortak.h"

#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

constexpr int kResimGenisligi = 605;
// The icon size is these minus 5 each way, so a picture is drawn at most 600 by 400 inside its 605
// by 405 cell.
constexpr int kSatirYuksekligi = 405;

// Filled in the background step, so it keeps a QImage; the QPixmap is made only in the completion
// step.
struct YuklenenDuyuru {
    QString arama;
    QString baslik;
    QImage resim; // null without a picture
};

} // namespace

TDuyurularSayfasi::TDuyurularSayfasi(TDuyurularBaglam baglam, QWidget *parent) : QWidget(parent), b(std::move(baglam))
{
    setObjectName(QStringLiteral("TDuyurularSayfasi"));
    // The three columns follow the Kolon values. Baslik and Arama are hidden, so only the picture
    // column shows.
    cxGridduyuru = new QTableWidget(0, 3, this);
    cxGridduyuru->setObjectName(QStringLiteral("cxGridduyuru"));
    cxGridduyuru->setAccessibleName(QStringLiteral("Duyurular"));
    cxGridduyuru->horizontalHeader()->setVisible(false);
    cxGridduyuru->verticalHeader()->setVisible(false);
    cxGridduyuru->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGridduyuru->verticalHeader()->setDefaultSectionSize(kSatirYuksekligi);
    cxGridduyuru->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGridduyuru->setColumnWidth(Duyuru, kResimGenisligi);
    cxGridduyuru->setColumnHidden(Baslik, true);
    cxGridduyuru->setColumnHidden(Arama, true);
    cxGridduyuru->setIconSize(QSize(kResimGenisligi - 5, kSatirYuksekligi - 5));
    cxGridduyuru->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cxGridduyuru->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridduyuru->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridduyuru->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridduyuru->setSortingEnabled(false);
    cxGridduyuru->setShowGrid(false);
    // A double-click or Enter on a row.
    connect(cxGridduyuru, &QTableWidget::activated, this,
            [this] { HataGostererek([this] { cxGridduyuruBandedDuyuruDblClick(); }); });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(cxGridduyuru);
}

void TDuyurularSayfasi::sTabSheetduyuruShow()
{
    if (b.gifduyuru)
        b.gifduyuru->start();
    cxGridduyuru->setEnabled(false);
    cxGridduyuru->setUpdatesEnabled(false);

    // The background call works on its own clone, never on the page's connection itself.
    std::shared_ptr<TSQLConnection> klon = b.bagc.Clone();
    auto duyurular = std::make_shared<std::vector<YuklenenDuyuru>>();
    // baglanamadi is set only when UzakCagri fails, and tamam only when every screen has been
    // decoded. A throw from HexCoz leaves both false, so the grid keeps its old rows and no
    // message is shown.
    auto baglanamadi = std::make_shared<bool>(false);
    auto tamam = std::make_shared<bool>(false);
    QPointer<TDuyurularSayfasi> sayfa(this);
    Async([klon, duyurular, baglanamadi, tamam] {
        TAcilisEkranlariki liste;
        if (!UzakCagri(*klon, Acilis::Sessiz, [&](TServerMethods1Client &p) {
                // A null answer leaves liste empty. tamam then still becomes true and the grid is
                // emptied.
                if (const TAcilisEkranlariki *l = p.AcilisEkranlarVer2())
                    liste.setEkranlar(l->Ekranlar());
            })) {
            *baglanamadi = true;
            return;
        }
        for (const TAcilisEkran &e : liste.Ekranlar()) {
            YuklenenDuyuru d{e.Arama, e.Baslik, {}};
            if (!e.Resim.isEmpty())
                d.resim = QImage::fromData(HexCoz(e.Resim)); // a bad digit ends the load
            duyurular->push_back(std::move(d));
        }
        *tamam = true;
    })->Await([sayfa, duyurular, baglanamadi, tamam] {
        // The page was destroyed while loading, so there is nothing to refill or re-enable.
        if (!sayfa)
            return;
        QTableWidget *g = sayfa->cxGridduyuru;
        if (*tamam) {
            // Rows are cleared only on a full success. A failed load leaves the previous
            // announcements in place.
            g->setRowCount(0);
            for (const YuklenenDuyuru &d : *duyurular) {
                const int r = g->rowCount();
                g->insertRow(r);
                auto *resim = new QTableWidgetItem;
                if (!d.resim.isNull())
                    resim->setData(Qt::DecorationRole, QPixmap::fromImage(d.resim));
                resim->setData(Qt::AccessibleTextRole, d.baslik);
                resim->setToolTip(d.baslik);
                g->setItem(r, Duyuru, resim);
                g->setItem(r, Baslik, new QTableWidgetItem(d.baslik));
                g->setItem(r, Arama, new QTableWidgetItem(d.arama));
            }
        }
        // Updates and input are turned back on whatever the outcome, so the grid never stays
        // disabled after a load.
        g->setUpdatesEnabled(true);
        g->setEnabled(true);
        if (sayfa->b.gifduyuru)
            sayfa->b.gifduyuru->stop();
        if (*baglanamadi)
            MesajGoster(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"), mtError, {mbOK}, mbOK);
    });
}

void TDuyurularSayfasi::cxGridduyuruBandedDuyuruDblClick()
{
    // currentRow is -1 when no row is current, for example on an empty grid.
    const int r = cxGridduyuru->currentRow();
    if (r < 0)
        return;
    const QTableWidgetItem *komut = cxGridduyuru->item(r, Arama);
    // A missing Arama item gives an empty text, which goes to KomutTuru like any other.
    const QString arama = komut ? komut->text() : QString();
    // Runs only when the text is a known command kind and the opener supplied komutCalistir.
    if (KomutTuru(arama) != IcerikKomutu::Yok && b.komutCalistir)
        b.komutCalistir(arama);
}
