/*
 * Builds the campaign-stock tab on the shared stock-tab base, passing the campaign source and
 * KampanyaliStoklariYukle as its loader. It then names the grid and applies the campaign columns,
 * options, styles and an OEM1 row count.
 */
#include "tkampanyalisayfasi.h"

#include "stokkolonlari.h"

#include "platform/grid/datagrid.h"

TKampanyaliSayfasi::TKampanyaliSayfasi(const TStokSekmesiBaglam &baglam, QWidget *parent)
    : TStokSekmesi(baglam, katalog::StokKaynagi::Kampanyali, &TKampanyaliSayfasi::KampanyaliStoklariYukle,
                   QStringLiteral("Kampanyalı"), parent)
{
    setObjectName(QStringLiteral("KampanyaliSayfasi"));
    m_grid->setObjectName(QStringLiteral("cxkampanyali"));
    m_grid->setOptions(katalog::kampanyaliSecenekleri());
    m_grid->setStyles(katalog::kampanyaliStilleri());
    m_grid->setColumns(katalog::kampanyaliKolonlari());
    m_grid->setFooterSummaries({{QStringLiteral("OEM1"), grid::SummaryKind::Count}});
}
