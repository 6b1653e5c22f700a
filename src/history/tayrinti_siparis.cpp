/*
 * Shows one order: a grid of its lines whose footer counts the lines and sums MIKTAR and KALAN,
 * and below it a TSiparisDipPaneli holding totals, footer fields, notes and buttons. Yukle fills
 * `sepet` from the server and copies the footer record into `asagi`. SepetHesapla then totals
 * `sepet`, writes the totals and, through DipBilgileriYaz, the footer, then places the window. The
 * dialog adds two buttons to the panel. "Tekrar Sipariş Ver" appears only when the caller has set
 * `tekrarSiparisVer` before showing the dialog. "Yazdır" prints the grid together with the panel's
 * current texts. Column widths are re-weighted whenever the grid is resized.
 */
#include "tayrinti_siparis.h"

#include "gecmiskolonlari.h"
#include "gecmisortak.h"
#include "tsiparisdippaneli.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/gridyazdir.h"
#include "platform/widgets/theme.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"
#include "session/sepettoplam.h"
#include "session/ttoplampaneli.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tayrinti_siparis::Tayrinti_siparis(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ayrinti_siparis"));
    setWindowTitle(QStringLiteral("Sipariş Ayrıntısı"));
    setFont(widgets::programFontPx(11));
    resize(1284, 602);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    cxGrid2 = gecmis::izgaraKur(this, "cxGrid2", "cxGridDBTableView1", gecmis::siparisAyrintiKolonlari(),
                                gecmis::gecmisSecenekleri());
    cxGrid2->setFooterSummaries({
        {QStringLiteral("VERILISTARIHI"), grid::SummaryKind::Count, {}, {}},
        {QStringLiteral("MIKTAR"), grid::SummaryKind::Sum, {}, {}},
        {QStringLiteral("KALAN"), grid::SummaryKind::Sum, {}, {}},
    });
    cxGrid2->setDataSet(&sepet);
    Panel1 = new TSiparisDipPaneli(this);
    l->addWidget(cxGrid2, 1);
    l->addWidget(Panel1);
    connect(cxGrid2, &grid::DataGrid::resized, this, &Tayrinti_siparis::KolonlariAyarla);
    TekrarSiparisVer = new QPushButton(QStringLiteral("Tekrar Sipariş Ver"), Panel1);
    TekrarSiparisVer->setObjectName(QStringLiteral("TekrarSiparisVer"));
    TekrarSiparisVer->setAccessibleName(QStringLiteral("Tekrar Sipariş Ver: siparişin satırlarını sepete ekle"));
    TekrarSiparisVer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    TekrarSiparisVer->hide();
    // The button is inserted before the panel layout's last item, so it sits left of that item. If
    // the panel's layout is not a QHBoxLayout, the button stays a hidden child of the panel
    // outside any layout.
    if (auto *pl = qobject_cast<QHBoxLayout *>(Panel1->layout()))
        pl->insertWidget(pl->count() - 1, TekrarSiparisVer);
    // An empty std::function is skipped, so a click does nothing when no action was given. A set
    // action runs through HataGostererek.
    connect(TekrarSiparisVer, &QPushButton::clicked, this, [this] {
        if (tekrarSiparisVer)
            HataGostererek(tekrarSiparisVer);
    });
    connect(Panel1->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Panel1->Button2, &QPushButton::clicked, this, [this] { gecmis::excelKaydet(cxGrid2, this); });

    // Under "Excel Kaydet", in the same column.
    QWidget *dugmeler = Panel1->Button2->parentWidget();
    // Yazdır joins the layout of the widget that holds Excel Kaydet, so it lands below it; this
    // relies on that widget having a layout.
    ButtonYazdir = new QPushButton(QStringLiteral("Yazdır"), dugmeler);
    ButtonYazdir->setObjectName(QStringLiteral("ButtonYazdir"));
    ButtonYazdir->setAccessibleName(QStringLiteral("Sipariş ayrıntısını yazdır"));
    ButtonYazdir->setToolTip(QStringLiteral("Yazdır (Ctrl+P)"));
    ButtonYazdir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // With autoDefault off, the button never becomes the dialog's default button on focus, so
    // Enter does not start a print.
    ButtonYazdir->setAutoDefault(false);
    // setFixedWidth also sets the minimum width, so a fixed-width Excel Kaydet passes its exact
    // width on here.
    ButtonYazdir->setFixedWidth(Panel1->Button2->minimumWidth());
    ButtonYazdir->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    dugmeler->layout()->addWidget(ButtonYazdir);
    connect(ButtonYazdir, &QPushButton::clicked, this, [this] { HataGostererek([this] { Yazdir(); }); });
}

// `sepet` and `asagi` are destroyed after this body and before QDialog deletes its children, hence
// the explicit delete.
Tayrinti_siparis::~Tayrinti_siparis()
{
    // The grid goes first: it lets go of the dataset it shows.
    delete cxGrid2;
}

void Tayrinti_siparis::showEvent(QShowEvent *e)
{
    // Visibility is decided on each show, so setting or clearing tekrarSiparisVer after
    // construction takes effect the next time the dialog appears.
    TekrarSiparisVer->setVisible(bool(tekrarSiparisVer));
    QDialog::showEvent(e);
}

bool Tayrinti_siparis::Yukle(TSQLConnection &bagc, int carino, int idno)
{
    // The footer is requested only after the lines load. If SiparisAytintisiDip returns null,
    // `asagi` keeps its earlier contents and the load still counts as successful.
    if (!UzakCagri(bagc, Acilis::Bildir,
                   [&](TServerMethods1Client &p) { SatirlariDoldur(p.SiparisAyrintisi2(carino, idno), sepet); }))
        return false;
    return UzakCagri(bagc, Acilis::Bildir, [&](TServerMethods1Client &p) {
        if (const TSiparisDipAyrinti *dip = p.SiparisAytintisiDip(0, idno))
            asagi.Kopyala(*dip);
    });
}

void Tayrinti_siparis::SepetHesapla()
{
    TSepetToplam t;
    {
        // The DisabledControls guard covers only the computation and ends at the closing brace,
        // before the panel is written.
        data::DisabledControls kapali(sepet);
        t = SepetToplamiHesapla(sepet, ToplamSatirlari::Hepsi);
    }
    Panel1->toplam->Yaz(t, true);
    DipBilgileriYaz();
}

void Tayrinti_siparis::Yazdir()
{
    grid::PrintDocument belge;
    // The account fields come from cariKodu and cariAdi, which the caller sets. The summary is
    // read from the panel's labels as currently shown, so printing before SepetHesapla prints
    // whatever the panel holds.
    belge.accountCode = cariKodu;
    belge.accountName = cariAdi;
    belge.title = windowTitle();
    belge.grid = cxGrid2;
    const TSiparisDipPaneli &p = *Panel1;
    belge.summary = {{QStringLiteral("Sipariş Durumu:"), p._sipdurun->text()},
                     {QStringLiteral("Teslim Cinsi:"), p._teslimcinsi->text()},
                     {QStringLiteral("Kargo Cinsi:"), p._kargocinsi->text()},
                     {QStringLiteral("Kargo:"), p._kargo->text()},
                     {QStringLiteral("Veren:"), p._veren->text()}};
    // A note is added only if it has non-whitespace text, but the untrimmed text is what gets
    // printed.
    if (!p._sizin->toPlainText().trimmed().isEmpty())
        belge.summary.append({QStringLiteral("Mesajınız:"), p._sizin->toPlainText()});
    if (!p._bizim->toPlainText().trimmed().isEmpty())
        belge.summary.append({QStringLiteral("Siparişi Alanın Notu:"), p._bizim->toPlainText()});
    // Each totals row takes the label's accessible name as its caption, so those names double as
    // the printed captions.
    for (const QLabel *l : {p.toplam->aratoplaml, p.toplam->indiriml, p.toplam->nettutarl, p.toplam->vergil,
                            p.toplam->geneltoplaml})
        belge.totals.append({l->accessibleName(), l->text()});
    // Only a Failed print status reaches the error display; any other status returns silently.
    const grid::PrintResult r = grid::printDocument(this, belge);
    if (r.status == grid::PrintResult::Failed)
        services::ShowException(r.error);
}

void Tayrinti_siparis::DipBilgileriYaz()
{
    Panel1->DipYaz(asagi, true);
    // Placed after the footer is written: 50 pixels from the area's left, centred vertically, and
    // 100 narrower and 150 shorter than the available area.
    gecmis::pencereYerlestir(this, 50, -1, 100, 150);
}

void Tayrinti_siparis::KolonlariAyarla()
{
    // The re-weighting runs between beginUpdate and endUpdate, as one update of the grid.
    cxGrid2->beginUpdate();
    cxGrid2->applyWeights();
    cxGrid2->endUpdate();
}
