/*
 * Builds the reports dialog: a date range and a Göster button above two tabs, each holding a grid
 * bound to its own client dataset. Pressing Göster runs the remote report of the visible tab
 * inside HataGostererek. The call takes a copy of the session record and the two days and fills
 * that tab's dataset. The order groups are then collapsed, or the stock list moves to its first
 * row. The caller must set bag and sbilgi before the dialog is used; otherwise nothing is fetched.
 */
#include "traporform.h"

#include "satiskolonlari.h"

#include "platform/dataset/fieldtype.h"
#include "platform/grid/datagrid.h"
#include "platform/services/services.h"
#include "platform/widgets/theme.h"
#include "remote/records/baglantiu.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A day as the remote methods take it: days since 1899-12-30, no time of day.
double gun(const QDateEdit *d)
{
    return data::tDateTimeFromMsecs(data::msecsFromDate(d->date()));
}

QDateEdit *tarihKutusu(QWidget *parent, const char *ad, const QString &baslik)
{
    // Both boxes start at today's date from the services clock, so untouched boxes send the same
    // day as start and end.
    auto *d = new QDateEdit(services::current().now().date(), parent);
    d->setObjectName(QLatin1String(ad));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setAccessibleName(baslik);
    return d;
}

grid::DataGrid *izgara(QWidget *sekme, const char *ad, const char *gorunum, const QList<grid::Column> &kolonlar,
                       data::ClientDataSet *veri)
{
    auto *l = new QVBoxLayout(sekme);
    l->setContentsMargins(0, 0, 0, 0);
    auto *g = new grid::DataGrid(sekme);
    g->setObjectName(QLatin1String(ad));
    g->view()->setObjectName(QLatin1String(gorunum));
    // Each report grid gets the shared report options and a 13-pixel font, smaller than the
    // customer grid's 15-pixel font.
    g->setOptions(satis::raporSecenekleri());
    grid::Styles s;
    s.font = widgets::programFontPx(13);
    s.headerFont = widgets::arialFontPx(13, true);
    g->setStyles(s);
    g->setColumns(kolonlar);
    g->setDataSet(veri);
    l->addWidget(g);
    return g;
}

} // namespace

Traporform::Traporform(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("raporform"));
    setWindowTitle(QStringLiteral("Raporlar"));
    setFont(widgets::programFontPx(13));
    resize(1106, 616);
    auto *l = new QVBoxLayout(this);

    auto *ust = new QHBoxLayout;
    auto *etiket = new QLabel(QStringLiteral("Tarihler"), this);
    tarih1 = tarihKutusu(this, "tarih1", QStringLiteral("Başlangıç tarihi"));
    tarih2 = tarihKutusu(this, "tarih2", QStringLiteral("Bitiş tarihi"));
    etiket->setBuddy(tarih1);
    Button1 = new QPushButton(QStringLiteral("Göster"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    ust->addWidget(etiket);
    ust->addWidget(tarih1);
    ust->addWidget(tarih2);
    ust->addWidget(Button1);
    ust->addStretch(1);
    l->addLayout(ust);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabsiparis = new QWidget(PageControl1);
    tabsiparis->setObjectName(QStringLiteral("tabsiparis"));
    tabstok = new QWidget(PageControl1);
    tabstok->setObjectName(QStringLiteral("tabstok"));
    PageControl1->addTab(tabsiparis, QStringLiteral("Alınan Siparişler"));
    PageControl1->addTab(tabstok, QStringLiteral("Satılan Stoklar"));
    l->addWidget(PageControl1, 1);

    cxGrid1 = izgara(tabsiparis, "cxGrid1", "cxGrid1DBTableView1", satis::siparisRaporuKolonlari(), &siparis);
    // One list serves both the footer and each SATICIADI group: the sum of TUTAR and a row count
    // over TARIH.
    const QList<grid::Summary> ozet{{QStringLiteral("TUTAR"), grid::SummaryKind::Sum, {}, {}},
                                    {QStringLiteral("TARIH"), grid::SummaryKind::Count, {}, {}}};
    cxGrid1->setFooterSummaries(ozet);
    cxGrid1->setGroupSummaries(ozet);
    cxGrid1->setGroupBy(QStringLiteral("SATICIADI"));
    cxGrid2 = izgara(tabstok, "cxGrid2", "cxGridDBTableView1", satis::stokRaporuKolonlari(), &stok);
    cxGrid2->setFooterSummaries({{QStringLiteral("MIKTAR"), grid::SummaryKind::Sum, {}, {}},
                                 {QStringLiteral("NETTUTAR"), grid::SummaryKind::Sum, {}, {}},
                                 {QStringLiteral("TLVERGI"), grid::SummaryKind::Sum, {}, {}},
                                 {QStringLiteral("TUTAR"), grid::SummaryKind::Sum, {}, {}}});

    // Runs Button1Click through HataGostererek, in the same way the customer window wraps its
    // handlers.
    connect(Button1, &QPushButton::clicked, this, [this] { HataGostererek([this] { Button1Click(); }); });
}

Traporform::~Traporform()
{
    delete cxGrid1;
    delete cxGrid2;
}

void Traporform::Button1Click()
{
    // Any tab other than tabsiparis counts as the stock tab; with only two tabs, that is tabstok.
    if (PageControl1->currentWidget() == tabsiparis)
        AlinanSiparisleriGetir();
    else
        SatilanStoklariGetir();
}

void Traporform::AlinanSiparisleriGetir()
{
    if (!bag || !sbilgi)
        return;
    // sbilgi points to a const record, so the remote call works on a local copy.
    TSonucBilgisi kopya;
    kopya.Kopyala(*sbilgi);
    const double t1 = gun(tarih1), t2 = gun(tarih2);
    // No message when the server cannot be reached: the grid keeps its rows.
    if (!UzakCagri(*bag, Acilis::Sessiz, [&](TServerMethods1Client &p) {
            SatirlariDoldur(p.RaporAlinanSiparisler(kopya, t1, t2), siparis);
        }))
        return;
    // Collapsing runs only after a successful fill. The groups of a new result therefore start
    // closed, each showing one line per SATICIADI with its summaries.
    cxGrid1->collapseAll();
}

void Traporform::SatilanStoklariGetir()
{
    if (!bag || !sbilgi)
        return;
    TSonucBilgisi kopya;
    kopya.Kopyala(*sbilgi);
    const double t1 = gun(tarih1), t2 = gun(tarih2);
    if (!UzakCagri(*bag, Acilis::Sessiz, [&](TServerMethods1Client &p) {
            SatirlariDoldur(p.RaporEnCokSatilanStoklar(kopya, t1, t2), stok);
        }))
        return;
    // Moving to the first row is skipped while the dataset is not active, for example before any
    // report has been filled.
    if (stok.Active())
        stok.First();
}
