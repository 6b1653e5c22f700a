/*
 * Configures the base stock tab as the new-stock tab. The constructor passes YeniStoklariYukle as
 * the load function and sets the grid's options, styles, columns and a count summary on OEM1. The
 * role layout adds one rule for customer type 4.
 */
#include "tyenistoklarsayfasi.h"

#include "stokkolonlari.h"

#include "platform/grid/datagrid.h"

TYeniStoklarSayfasi::TYeniStoklarSayfasi(const TStokSekmesiBaglam &baglam, QWidget *parent)
    : TStokSekmesi(baglam, katalog::StokKaynagi::YeniStoklar, &TYeniStoklarSayfasi::YeniStoklariYukle,
                   QStringLiteral("Yeni Stoklar"), parent)
{
    setObjectName(QStringLiteral("YeniStoklarSayfasi"));
    m_grid->setObjectName(QStringLiteral("cxGrid6"));
    m_grid->setOptions(katalog::yeniStokSecenekleri());
    m_grid->setStyles(katalog::yeniStokStilleri());
    m_grid->setColumns(katalog::yeniStokKolonlari());
    m_grid->setFooterSummaries({{QStringLiteral("OEM1"), grid::SummaryKind::Count}});
}

void TYeniStoklarSayfasi::RolDuzeniUygula(int musteriTipi)
{
    // The base rule for types 1 and 2 runs first; only type 4 then loses K and KAMPFIYAT, from
    // both the grid and the chooser.
    TStokSekmesi::RolDuzeniUygula(musteriTipi);
    if (musteriTipi != 4)
        return;
    for (const char *field : {"K", "KAMPFIYAT"}) {
        m_grid->setColumnVisible(QString::fromLatin1(field), false);
        m_grid->setColumnInChooser(QString::fromLatin1(field), false);
    }
}
