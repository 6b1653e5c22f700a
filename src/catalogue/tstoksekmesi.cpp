/*
 * Base for the stock tabs that reload their whole list on each show the application causes. The
 * constructor puts a grid over a dataset held by shared pointer. Yukle hands the subclass's static
 * load function to TSekmeYukleyici, together with copies of the session record and a clone of the
 * connection. The completion callback writes the count into the caption, refits the columns and
 * emits yuklendi. Both resizes and the end of each load go through KolonlariAyarla.
 */
#include "tstoksekmesi.h"

#include "platform/grid/datagrid.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"
#include "session/sekmeyukleyici.h"

#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

TStokSekmesi::TStokSekmesi(const TStokSekmesiBaglam &baglam, katalog::StokKaynagi kaynak, YuklemeIsi is,
                           const QString &baslik, QWidget *parent)
    : QWidget(parent), m_baglam(baglam), m_kaynak(kaynak), m_is(is), m_baslik(baslik)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new grid::DataGrid(this);
    m_grid->setDataSet(m_veri.get());
    layout->addWidget(m_grid);

    // Created after the grid and the dataset because it is handed both; yukleniyor only forwards
    // to it.
    m_yukleyici = new TSekmeYukleyici(m_baglam.gosterge, m_grid, m_veri.get(), this);
    connect(m_grid, &grid::DataGrid::doubleClicked, this, &TStokSekmesi::SatirCiftTiklandi);
    connect(m_grid, &grid::DataGrid::resized, this, &TStokSekmesi::KolonlariAyarla);
}

TStokSekmesi::~TStokSekmesi() = default;

bool TStokSekmesi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

int TStokSekmesi::ekranGenisligi() const
{
    // A width supplied through the context takes precedence; otherwise the tab's own screen is
    // used, and 0 when the widget has no screen yet, which picks the bestFit branch.
    if (m_baglam.ekranGenisligi)
        return m_baglam.ekranGenisligi();
    const QScreen *s = screen();
    return s ? s->geometry().width() : 0;
}

void TStokSekmesi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only shows the application itself causes, such as switching to the tab, start a load; a
    // spontaneous show coming from the window system does not reload.
    if (!e->spontaneous())
        Yukle();
}

void TStokSekmesi::Yukle()
{
    const TSonucBilgisi kopya = m_baglam.katalog.sbilgi;
    // Each load gets a fresh clone so the worker never shares the main connection; the lambda
    // below captures only copies and shared owners, never this.
    std::shared_ptr<TSQLConnection> klon = m_baglam.katalog.bagc.Clone();
    std::shared_ptr<data::ClientDataSet> veri = m_veri;
    const YuklemeIsi is = m_is;
    // Starts at -1 so the caption is left unchanged when the load function never reports a count,
    // e.g. when the connection fails before any rows are read.
    auto kayitSayisi = std::make_shared<int>(-1);
    m_yukleyici->Yukle([is, klon, kopya, veri, kayitSayisi] { return is(*klon, kopya, *veri, *kayitSayisi); },
                       [this, kayitSayisi](bool hata) {
                           if (*kayitSayisi >= 0 && m_baglam.sekmeBasligi)
                               m_baglam.sekmeBasligi(QString::number(*kayitSayisi) + QLatin1Char('=') + m_baslik);
                           KolonlariAyarla();
                           Q_EMIT yuklendi(hata);
                       });
}

void TStokSekmesi::KolonlariAyarla()
{
    // Not while a load runs: the detached grid has nothing to fit.
    if (!m_grid->isEnabled() || yukleniyor())
        return;
    // On a 1280-pixel screen the column weights are applied between beginUpdate and endUpdate; on
    // a 1024-pixel screen every column is fitted to its contents.
    if (ekranGenisligi() > 1152) {
        m_grid->beginUpdate();
        m_grid->applyWeights();
        m_grid->endUpdate();
    } else {
        m_grid->bestFit();
    }
}

void TStokSekmesi::RolDuzeniUygula(int musteriTipi)
{
    // Only customer types 1 and 2 get the KALAN and order columns shown and offered in the column
    // chooser; other types keep the grid's defaults.
    if (musteriTipi != 1 && musteriTipi != 2)
        return;
    for (const char *field : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
        m_grid->setColumnVisible(QString::fromLatin1(field), true);
        m_grid->setColumnInChooser(QString::fromLatin1(field), true);
    }
}

void TStokSekmesi::SatirCiftTiklandi()
{
    const QVariant stokno = m_grid->focusedValue(QStringLiteral("STOK_STOKNO"));
    // With no focused row the value is invalid, so a double-click on an empty grid does nothing.
    if (stokno.isValid())
        katalog::StokSatiriniAc(m_baglam.katalog, m_kaynak, *m_veri, stokno.toInt());
}
