/*
 * Backs the "Cari Ekstre" tab and the free function that fills the running balance. Each
 * non-spontaneous show calls Yukle, which hands a fresh connection clone and the shared dataset to
 * the TSekmeYukleyici; the worker fills the dataset through CariEkstreYukle, and the completion
 * fills BAKIYE and D with EkstreBakiyeHesapla before emitting yuklendi. Yazdir prints the grid,
 * taking its totals from the grid footers and the balance from the dataset's last row. The popup,
 * a double-click and the buttons lead to the movement's window, the analysis window and printing.
 */
#include "tcariekstresayfasi.h"

#include "gecmiskolonlari.h"
#include "gecmisortak.h"
#include "tcarianaliz.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/gridyazdir.h"
#include "platform/widgets/menus.h"
#include "remote/records/baglantiu.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"
#include "session/sekmeyukleyici.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

void EkstreBakiyeHesapla(data::ClientDataSet &ekstre)
{
    // An inactive dataset, as after a failed load, is left untouched; an active but empty one
    // skips the loop and is only rewound.
    if (!ekstre.Active())
        return;
    // Held for the whole walk; its scope ends only after First() has put the cursor back on the
    // first row.
    data::DisabledControls kapali(ekstre);
    data::Field &bakiye = ekstre.FieldByName(QStringLiteral("BAKIYE"));
    data::Field &taraf = ekstre.FieldByName(QStringLiteral("D"));
    const data::Field &borc = ekstre.FieldByName(QStringLiteral("BORC"));
    const data::Field &alacak = ekstre.FieldByName(QStringLiteral("ALACAK"));
    double toplam = 0;
    for (ekstre.First(); !ekstre.Eof(); ekstre.Next()) {
        ekstre.Edit();
        // Worked example: rows with BORC 100, then ALACAK 150, then BORC 50 give BAKIYE 100 "B",
        // then −50 "A", then 0 " ".
        toplam += borc.AsFloat() - alacak.AsFloat();
        bakiye.SetAsFloat(toplam);
        taraf.SetAsString(toplam > 0 ? QStringLiteral("B") : toplam < 0 ? QStringLiteral("A") : QStringLiteral(" "));
        ekstre.Post();
    }
    // Leaves the grid focused on the top row instead of past the end.
    ekstre.First();
}

TCariEkstreSayfasi::TCariEkstreSayfasi(const TGecmisBaglam &baglam, widgets::BusyIndicator *gifekstre,
                                       QWidget *parent)
    : QWidget(parent), m_baglam(baglam)
{
    setObjectName(QStringLiteral("CariEkstreSayfasi"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    grid::ViewOptions o = gecmis::gecmisSecenekleri();
    o.sorting = false; // the running balance reads top to bottom
    cxGrid5 = gecmis::izgaraKur(this, "cxGrid5", "cxGridDBTableView4", gecmis::ekstreKolonlari(), o, 15);
    // These footer sums are what Yazdir prints as "Borç Toplam:" and "Alacak Toplam:".
    cxGrid5->setFooterSummaries({
        {QStringLiteral("BORC"), grid::SummaryKind::Sum, {}, {}},
        {QStringLiteral("ALACAK"), grid::SummaryKind::Sum, {}, {}},
    });
    cxGrid5->setDataSet(m_ekstre.get());
    l->addWidget(cxGrid5);

    auto *analizSatiri = new QHBoxLayout;
    analizSatiri->setContentsMargins(4, 4, 4, 4);
    analizSatiri->addStretch(1);
    CariAnalizBtn = new QPushButton(QStringLiteral("Cari Analiz"), this);
    CariAnalizBtn->setObjectName(QStringLiteral("CariAnalizBtn"));
    CariAnalizBtn->setAccessibleName(QStringLiteral("Cari Analiz penceresini aç"));
    CariAnalizBtn->setMinimumSize(120, 34);
    analizSatiri->addWidget(CariAnalizBtn);
    EkstreYazdirBtn = new QPushButton(QStringLiteral("Yazdır"), this);
    EkstreYazdirBtn->setObjectName(QStringLiteral("EkstreYazdirBtn"));
    EkstreYazdirBtn->setAccessibleName(QStringLiteral("Cari ekstreyi yazdır"));
    EkstreYazdirBtn->setToolTip(QStringLiteral("Yazdır (Ctrl+P)"));
    EkstreYazdirBtn->setMinimumSize(120, 34);
    analizSatiri->addWidget(EkstreYazdirBtn);
    l->addLayout(analizSatiri);
    connect(CariAnalizBtn, &QPushButton::clicked, this, &TCariEkstreSayfasi::CariAnalizGoster);

    popekstre = new QMenu(this);
    popekstre->setObjectName(QStringLiteral("popekstre"));
    H1 = widgets::menuItem(popekstre, "H1", QStringLiteral("Hareket İncele"));
    CariAnaliz1 = widgets::menuItem(popekstre, "CariAnaliz1", QStringLiteral("Cari Analiz"));
    cxGrid5->setPopupMenu(popekstre);
    connect(CariAnaliz1, &QAction::triggered, this, &TCariEkstreSayfasi::CariAnalizGoster);
    connect(H1, &QAction::triggered, this, &TCariEkstreSayfasi::H1Click);
    connect(cxGrid5, &grid::DataGrid::doubleClicked, this, &TCariEkstreSayfasi::H1Click);
    Y1 = widgets::menuItem(popekstre, "Y1", QStringLiteral("Yazdır"));
    Y1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Added to the page rather than only the popup menu, so the shortcut reaches it without the
    // menu being open.
    addAction(Y1); // Ctrl+P while the tab is shown
    connect(Y1, &QAction::triggered, this, [this] { HataGostererek([this] { Yazdir(); }); });
    connect(EkstreYazdirBtn, &QPushButton::clicked, Y1, &QAction::trigger);

    // The loader works with the same dataset the grid shows, as a raw pointer; m_ekstre keeps it
    // alive.
    m_yukleyici = new TSekmeYukleyici(gifekstre, cxGrid5, m_ekstre.get(), this);
}

TCariEkstreSayfasi::~TCariEkstreSayfasi()
{
    // Deleted here, before the members are destroyed: the grid holds a raw pointer to the dataset,
    // and as a child it would otherwise be deleted by ~QWidget only after m_ekstre had released
    // it.
    delete cxGrid5;
}

bool TCariEkstreSayfasi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void TCariEkstreSayfasi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous shows come from the window system, such as restoring the window; only a show
    // caused by the program, such as switching to the tab, reloads.
    if (!e->spontaneous())
        Yukle();
}

bool TCariEkstreSayfasi::CariEkstreYukle(TSQLConnection &klon, int carino, data::ClientDataSet &ekstre)
{
    try {
        // The silent mode leaves reporting to the completion, which gets the result as `hata`.
        const bool acildi = UzakCagri(klon, Acilis::Sessiz,
                                      [&](TServerMethods1Client &p) { SatirlariDoldur(p.CariEkstreVer(carino), ekstre); });
        // UzakCagri's result is true when the call went through, so a connection that could not be
        // made reports failure, and so does any exception.
        return !acildi;
    } catch (const std::exception &) {
        return true;
    }
}

void TCariEkstreSayfasi::Yukle()
{
    // A clone for each load, so the worker never uses the session's own connection; the lambda's
    // copies of both shared pointers keep the clone and the dataset alive for as long as the
    // worker runs.
    std::shared_ptr<TSQLConnection> klon = m_baglam.bagc.Clone();
    const int carino = m_baglam.sbilgi.CARINO;
    std::shared_ptr<data::ClientDataSet> ekstre = m_ekstre;
    m_yukleyici->Yukle([klon, carino, ekstre] { return CariEkstreYukle(*klon, carino, *ekstre); },
                       [this](bool hata) {
                           // Runs after a failed load too; the early return for an inactive
                           // dataset covers that case.
                           EkstreBakiyeHesapla(*m_ekstre);
                           Q_EMIT yuklendi(hata);
                       });
}

void TCariEkstreSayfasi::Yazdir()
{
    // While a load runs the grid shows no rows: nothing to print yet.
    if (yukleniyor())
        return;
    grid::PrintDocument belge;
    belge.accountCode = m_baglam.sbilgi.carikod;
    belge.accountName = m_baglam.sbilgi.CariAdi;
    belge.title = QStringLiteral("Cari Ekstre");
    belge.grid = cxGrid5;
    const data::ClientDataSet &ekstre = *m_ekstre;
    // The account's balance is the last movement's running balance, whatever the filter shows.
    QString bakiye;
    const int n = ekstre.Active() ? ekstre.RecordCount() : 0;
    const int bakiyeAlani = ekstre.FieldIndex(QStringLiteral("BAKIYE"));
    const int tarafAlani = ekstre.FieldIndex(QStringLiteral("D"));
    if (n > 0 && bakiyeAlani >= 0) {
        bakiye = ekstre.displayText(n - 1, bakiyeAlani);
        // The side is appended only when it is not blank, so a balance of exactly zero prints
        // without "B" or "A".
        if (tarafAlani >= 0 && !ekstre.displayText(n - 1, tarafAlani).trimmed().isEmpty())
            bakiye += QStringLiteral(" ") + ekstre.displayText(n - 1, tarafAlani).trimmed();
    }
    belge.totals = {{QStringLiteral("Borç Toplam:"), cxGrid5->footerText(QStringLiteral("BORC"))},
                    {QStringLiteral("Alacak Toplam:"), cxGrid5->footerText(QStringLiteral("ALACAK"))},
                    {QStringLiteral("Bakiye:"), bakiye}};
    const grid::PrintResult r = grid::printDocument(this, belge);
    // Only a failure is reported; any other status ends here silently.
    if (r.status == grid::PrintResult::Failed)
        services::ShowException(r.error);
}

void TCariEkstreSayfasi::H1Click()
{
    const QVariant idno = cxGrid5->focusedValue(QStringLiteral("IDNO"));
    // Nothing happens when no row is focused or the row has no IDNO.
    if (cxGrid5->focusedRow() < 0 || !idno.isValid())
        return;
    // TURADI, the movement's type name, picks which window HareketiGoster opens for the IDNO.
    const QString turadi = cxGrid5->focusedValue(QStringLiteral("TURADI")).toString();
    HataGostererek([&] { gecmis::HareketiGoster(m_baglam, turadi, idno.toInt()); });
}

void TCariEkstreSayfasi::CariAnalizGoster()
{
    HataGostererek([&] { TCariAnaliz::Goster(m_baglam); });
}
