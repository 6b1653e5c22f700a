/*
 * Builds the stock-list tab: a data grid over a shared stock data set with a barcode-mode panel
 * beside it, and it wires the search box, two buttons, the popup menu and double click given in
 * the context. A search clones the catalogue connection and runs StokAra in the background through
 * TSekmeYukleyici, filling m_stok. When it finishes, the row count goes into the tab caption, or
 * on failure the list is emptied and the connection problem is shown. While a search runs or the
 * search box is disabled, searching, clearing and the width layout return early. The width layout
 * swaps the separate price columns for the single drawn price-information column at 1152 pixels.
 */
#include "tstoklistesisayfasi.h"

#include "aramakutusu.h"
#include "barkodmodu.h"
#include "sepeteekle.h"
#include "stokkolonlari.h"

#include "platform/grid/datagrid.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/menus.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"
#include "session/ortak.h"
#include "session/sekmeyukleyici.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QMenu>

#include <memory>

namespace {

// Base caption; after a search it is prefixed with the row count and "=".
const QString kBaslik = QStringLiteral("Stok Listesi");

} // namespace

TStokListesiSayfasi::TStokListesiSayfasi(const TStokListesiBaglam &baglam, QWidget *parent)
    : QWidget(parent), m_baglam(baglam)
{
    setObjectName(QStringLiteral("StokListesiSayfasi"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    cxGrid1 = new grid::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setOptions(katalog::stokListesiSecenekleri());
    cxGrid1->setStyles(katalog::stokListesiStilleri());
    cxGrid1->setColumns(katalog::stokListesiKolonlari());
    cxGrid1->setFooterSummaries({{QStringLiteral("OEM1"), grid::SummaryKind::Count}});
    // m_stok is held by shared pointer so the background search can fill it while the grid shows
    // it.
    cxGrid1->setDataSet(m_stok.get());
    layout->addWidget(cxGrid1, 1);
    barkodModu = new katalog::TBarkodModu(m_baglam.katalog, m_baglam.araedit, m_baglam.barkodModu, this);
    layout->addWidget(barkodModu);
    // Opening barcode mode also brings this tab forward when the context supplies sekmeyiAc.
    connect(barkodModu, &katalog::TBarkodModu::acikDegisti, this, [this](bool acik) {
        if (acik && m_baglam.sekmeyiAc)
            m_baglam.sekmeyiAc();
    });

    m_yukleyici = new TSekmeYukleyici(m_baglam.gifstokara, cxGrid1, m_stok.get(), this);
    m_yukleyici->setDisabledControl(m_baglam.araedit);
    m_yukleyici->setReportsFailure(false); // the search empties its list before the message

    // Enter in the search box reads a barcode from it while barcode mode is open, and searches
    // otherwise.
    if (m_baglam.araedit)
        new katalog::TAramaKutusuFiltresi(m_baglam.araedit, [this] {
            if (barkodModu->acik())
                barkodModu->KutudanOkut();
            else
                araeditEnter();
        });
    if (m_baglam.SpeedButton2)
        connect(m_baglam.SpeedButton2, &QAbstractButton::clicked, this, &TStokListesiSayfasi::SpeedButton2Click);
    if (m_baglam.SpeedButton1)
        connect(m_baglam.SpeedButton1, &QAbstractButton::clicked, this, &TStokListesiSayfasi::SpeedButton1Click);
    buildMenu();
    connect(cxGrid1, &grid::DataGrid::doubleClicked, this, &TStokListesiSayfasi::cxGrid1DBTableView1DblClick);
    // Every resize reruns the width layout of the price columns.
    connect(cxGrid1, &grid::DataGrid::resized, this, &TStokListesiSayfasi::StokKolonlariniAyarla);
}

TStokListesiSayfasi::~TStokListesiSayfasi() = default;

void TStokListesiSayfasi::buildMenu()
{
    popstok = new QMenu(this);
    popstok->setObjectName(QStringLiteral("popstok"));
    S2 = widgets::menuItem(popstok, "S2", QStringLiteral("Sepete Ekle"));
    widgets::menuSeparator(popstok, "N5");
    B1 = widgets::menuItem(popstok, "B1", QStringLiteral("Sipariş Bakiyeleriniz"));
    widgets::menuSeparator(popstok, "N9");
    S3 = widgets::menuItem(popstok, "S3", QStringLiteral("Siparişleri Göster"));
    cxGrid1->setPopupMenu(popstok);
    connect(S2, &QAction::triggered, this, &TStokListesiSayfasi::cxGrid1DBTableView1DblClick);
    // With no focused row the stock number is invalid and nothing is emitted.
    connect(S3, &QAction::triggered, this, [this] {
        const QVariant stokno = cxGrid1->focusedValue(QStringLiteral("STOK_STOKNO"));
        if (stokno.isValid())
            Q_EMIT siparisleriGosterIstendi(stokno.toInt());
    });
}

bool TStokListesiSayfasi::aramaSuruyor() const
{
    return m_yukleyici->yukleniyor();
}

int TStokListesiSayfasi::pencereGenisligi() const
{
    // Prefers the context's width callback and falls back to the top-level window's width.
    return m_baglam.pencereGenisligi ? m_baglam.pencereGenisligi() : window()->width();
}

void TStokListesiSayfasi::basligiYaz(const QString &caption)
{
    if (m_baglam.sekmeBasligi)
        m_baglam.sekmeBasligi(caption);
}

void TStokListesiSayfasi::araeditEnter()
{
    QLineEdit *edit = m_baglam.araedit;
    // Skipped without a box, with a disabled box or during a running search, so two loads never
    // fill m_stok at once.
    if (!edit || !edit->isEnabled() || aramaSuruyor())
        return;
    if (m_baglam.sekmeyiAc)
        m_baglam.sekmeyiAc();
    // Fewer than 2 non-space characters only warns; the search itself uses the text as typed,
    // untrimmed.
    if (edit->text().trimmed().size() < 2) {
        MesajGoster(QStringLiteral("Lütfen en az 2 harf giriniz !"), mtWarning, {mbOK}, mbOK);
        return;
    }
    const QString kod = edit->text();
    // The background closure gets its own copies: result info, a cloned connection, the shared
    // data set and a shared counter, so it reads nothing from the page while it runs.
    const TSonucBilgisi kopya = m_baglam.katalog.sbilgi;
    std::shared_ptr<TSQLConnection> klon = m_baglam.katalog.bagc.Clone();
    auto kayitSayisi = std::make_shared<int>(0);
    std::shared_ptr<data::ClientDataSet> stok = m_stok;
    // The grid filter is cleared so that an earlier filter does not hide the new result.
    cxGrid1->clearFilter();
    m_yukleyici->Yukle([klon, kopya, kod, stok, kayitSayisi] { return StokAra(*klon, kopya, kod, *stok, *kayitSayisi); },
                       [this, kayitSayisi](bool hata) {
                           if (QLineEdit *e = m_baglam.araedit) {
                               e->selectAll();
                               e->setFocus();
                           }
                           if (!hata) {
                               // For example, 37 rows give the caption "37=Stok Listesi".
                               basligiYaz(QString::number(*kayitSayisi) + QLatin1Char('=') + kBaslik);
                           } else {
                               // On failure, an active list is emptied before the connection
                               // message, since the loader itself reports nothing.
                               if (m_stok->Active())
                                   m_stok->EmptyDataSet();
                               BaglantiKurulamiyorGoster();
                               basligiYaz(kBaslik);
                           }
                           // Emitted after every search, with true on failure.
                           Q_EMIT aramaBitti(hata);
                       });
}

void TStokListesiSayfasi::SpeedButton2Click()
{
    if (m_baglam.araedit && m_baglam.araedit->isEnabled())
        araeditEnter();
}

void TStokListesiSayfasi::SpeedButton1Click()
{
    QLineEdit *edit = m_baglam.araedit;
    // A missing box does not block clearing; only a disabled box or a running search does.
    if ((edit && !edit->isEnabled()) || aramaSuruyor())
        return;
    // The caption is reset only when there was an active list to empty.
    if (m_stok->Active()) {
        m_stok->EmptyDataSet();
        basligiYaz(kBaslik);
    }
    if (m_baglam.sekmeyiAc)
        m_baglam.sekmeyiAc();
    cxGrid1->clearFilter();
    if (edit) {
        edit->clear();
        edit->selectAll();
        edit->setFocus();
    }
}

void TStokListesiSayfasi::ListeyiBosalt()
{
    if (m_stok->Active())
        m_stok->EmptyDataSet();
    // Unlike a search result, this always writes the "0=" caption, even when the data set is
    // inactive.
    basligiYaz(QStringLiteral("0=") + kBaslik);
}

void TStokListesiSayfasi::StokKolonlariniAyarla()
{
    if ((m_baglam.araedit && !m_baglam.araedit->isEnabled()) || aramaSuruyor())
        return;
    // Above 1152 px the four price columns are shown with rows 50 high; otherwise the
    // price-information column is shown, up to four lines, in 100-high rows.
    const bool genis = pencereGenisligi() > 1152;
    cxGrid1->beginUpdate();
    for (const QString &field : katalog::genisFiyatKolonlari())
        cxGrid1->setColumnVisible(field, genis);
    cxGrid1->setColumnVisible(QString::fromLatin1(katalog::kFiyatBilgisi), !genis);
    // The narrow widths are set after applyWeights so that they override the weighted widths.
    cxGrid1->applyWeights();
    if (!genis) {
        for (const char *oem : {"OEM1", "OEM2", "OEM3"})
            cxGrid1->setColumnWidth(QString::fromLatin1(oem), 80);
        cxGrid1->setColumnWidth(QString::fromLatin1(katalog::kFiyatBilgisi), 150);
    }
    cxGrid1->setRowHeight(genis ? 50 : 100);
    cxGrid1->endUpdate();
}

void TStokListesiSayfasi::RolDuzeniUygula(int musteriTipi)
{
    // Types 1 and 2 reveal the balance and order columns and put them in the chooser, type 4
    // removes KAMPFIYAT and K, and any other type changes no column.
    if (musteriTipi == 1 || musteriTipi == 2) {
        for (const char *field : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
            cxGrid1->setColumnVisible(QString::fromLatin1(field), true);
            cxGrid1->setColumnInChooser(QString::fromLatin1(field), true);
        }
    } else if (musteriTipi == 4) {
        for (const char *field : {"KAMPFIYAT", "K"}) {
            cxGrid1->setColumnVisible(QString::fromLatin1(field), false);
            cxGrid1->setColumnInChooser(QString::fromLatin1(field), false);
        }
    }
    // Rerun afterwards because column visibility changed.
    StokKolonlariniAyarla();
}

void TStokListesiSayfasi::cxGrid1DBTableView1DblClick()
{
    const QVariant stokno = cxGrid1->focusedValue(QStringLiteral("STOK_STOKNO"));
    if (!stokno.isValid())
        return;
    // Opens the focused part with the stock-list source over the same data set; a row without a
    // stock number is ignored.
    katalog::StokSatiriniAc(m_baglam.katalog, katalog::StokKaynagi::StokListesi, *m_stok, stokno.toInt());
}
