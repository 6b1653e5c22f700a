/*
 * Backs the previous orders tab. Each non-spontaneous show calls Yukle, which passes a fresh
 * connection clone and the shared dataset to the TSekmeYukleyici; the worker fills the dataset
 * through OncekiSiparisleriYukle, and after each load the grid's columns are refitted and yuklendi
 * is emitted. The popup opens the focused order, the order balances, all order movements or a
 * repeat order; a double-click opens the focused order as well.
 */
#include "toncekisiparislersayfasi.h"

#include "gecmiskolonlari.h"
#include "gecmisortak.h"
#include "tekrarsiparis.h"

#include "platform/grid/datagrid.h"
#include "platform/widgets/menus.h"
#include "remote/records/baglantiu.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"
#include "session/sekmeyukleyici.h"

#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

TOncekiSiparislerSayfasi::TOncekiSiparislerSayfasi(const TGecmisBaglam &baglam, widgets::BusyIndicator *gifoncekiler,
                                                   QWidget *parent)
    : QWidget(parent), m_baglam(baglam)
{
    setObjectName(QStringLiteral("OncekiSiparislerSayfasi"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    cxGrid3 = gecmis::izgaraKur(this, "cxGrid3", "cxGridDBTableView2", gecmis::oncekiSiparisKolonlari(),
                                gecmis::gecmisSecenekleri());
    cxGrid3->setDataSet(m_onceki.get());
    l->addWidget(cxGrid3);

    poponceki = new QMenu(this);
    poponceki->setObjectName(QStringLiteral("poponceki"));
    S1 = widgets::menuItem(poponceki, "S1", QStringLiteral("Siparişi İncele"));
    widgets::menuSeparator(poponceki, "N6");
    SipariBakiyeleriniz1 = widgets::menuItem(poponceki, "SipariBakiyeleriniz1", QStringLiteral("Sipariş Bakiyeleriniz"));
    widgets::menuSeparator(poponceki, "N7");
    T1 = widgets::menuItem(poponceki, "T1", QStringLiteral("Tüm Siparişler"));
    widgets::menuSeparator(poponceki, "N8");
    TekrarSiparisVer1 = widgets::menuItem(poponceki, "TekrarSiparisVer1", QStringLiteral("Tekrar Sipariş Ver"));
    cxGrid3->setPopupMenu(poponceki);
    connect(TekrarSiparisVer1, &QAction::triggered, this, &TOncekiSiparislerSayfasi::TekrarSiparisVerClick);
    connect(S1, &QAction::triggered, this, &TOncekiSiparislerSayfasi::S1Click);
    connect(cxGrid3, &grid::DataGrid::doubleClicked, this, &TOncekiSiparislerSayfasi::S1Click);
    connect(SipariBakiyeleriniz1, &QAction::triggered, this,
            [this] { HataGostererek([this] { gecmis::BakiyeSiparisleriGoster(m_baglam); }); });
    connect(T1, &QAction::triggered, this,
            [this] { HataGostererek([this] { gecmis::SiparisHareketleriGoster(m_baglam, 0); }); });

    // The loader uses the same dataset the grid shows; m_onceki keeps it alive.
    m_yukleyici = new TSekmeYukleyici(gifoncekiler, cxGrid3, m_onceki.get(), this);
}

TOncekiSiparislerSayfasi::~TOncekiSiparislerSayfasi()
{
    // Deleted before the members go, so the grid never outlives the dataset whose raw pointer it
    // holds, which ~QWidget would otherwise allow.
    delete cxGrid3;
}

bool TOncekiSiparislerSayfasi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void TOncekiSiparislerSayfasi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only program-caused shows, such as switching to the tab, reload; restoring the window does
    // not.
    if (!e->spontaneous())
        Yukle();
}

bool TOncekiSiparislerSayfasi::OncekiSiparisleriYukle(TSQLConnection &klon, int carino, data::ClientDataSet &onceki)
{
    try {
        const bool acildi = UzakCagri(
            klon, Acilis::Sessiz, [&](TServerMethods1Client &p) { SatirlariDoldur(p.OncekiSiparisler(carino), onceki); });
        // True, meaning failure, when the connection could not be made or the call threw.
        return !acildi;
    } catch (const std::exception &) {
        return true;
    }
}

void TOncekiSiparislerSayfasi::Yukle()
{
    // A clone for each load; the lambda's shared pointers keep the clone and the dataset alive
    // while the worker runs, even after the page is gone.
    std::shared_ptr<TSQLConnection> klon = m_baglam.bagc.Clone();
    const int carino = m_baglam.sbilgi.CARINO;
    std::shared_ptr<data::ClientDataSet> onceki = m_onceki;
    m_yukleyici->Yukle([klon, carino, onceki] { return OncekiSiparisleriYukle(*klon, carino, *onceki); },
                       [this](bool hata) {
                           // Fitting every column to its contents first, then fixing the two note
                           // columns at 200, keeps long notes from widening the grid; this runs
                           // after every load, failed ones included.
                           cxGrid3->bestFit();
                           cxGrid3->setColumnWidth(QStringLiteral("VERENINNOTU"), 200);
                           cxGrid3->setColumnWidth(QStringLiteral("ALANNOTU"), 200);
                           Q_EMIT yuklendi(hata);
                       });
}

void TOncekiSiparislerSayfasi::TekrarSiparisVerClick()
{
    const QVariant idno = cxGrid3->focusedValue(QStringLiteral("IDNO"));
    // Nothing happens without a focused row with an IDNO; the order's lines are then loaded by
    // that number.
    if (cxGrid3->focusedRow() < 0 || !idno.isValid())
        return;
    HataGostererek([&] { gecmis::TekrarSiparisVer(m_baglam, idno.toInt()); });
}

void TOncekiSiparislerSayfasi::S1Click()
{
    const QVariant idno = cxGrid3->focusedValue(QStringLiteral("IDNO"));
    // The same guard as for a repeat order, for showing the order's details.
    if (cxGrid3->focusedRow() < 0 || !idno.isValid())
        return;
    HataGostererek([&] { gecmis::SiparisAyrintisiGoster(m_baglam, idno.toInt()); });
}
