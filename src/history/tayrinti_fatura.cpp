/*
 * Shows one invoice: a grid of its lines with a row count and a quantity sum in the footer. Below
 * it is a panel with the invoice's header fields, the server's totals and the Kapat and Excel
 * Kaydet buttons. The caller constructs the dialog, calls Yukle to fill `fatura` (the lines) and
 * `alt` (the totals row), then calls EnIyile. EnIyile reads both datasets' first records into the
 * labels and the totals panel and places the window. The two anonymous helpers read a field from
 * the current record; they return empty text or 0 when the field is absent or the dataset has no
 * rows.
 */
#include "tayrinti_fatura.h"

#include "gecmiskolonlari.h"
#include "gecmisortak.h"

#include "platform/grid/datagrid.h"
#include "platform/widgets/theme.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"
#include "session/sepettoplam.h"
#include "session/ttoplampaneli.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString gosterim(const data::ClientDataSet &ds, const char *alan)
{
    const data::Field *f = ds.FindField(QLatin1String(alan));
    return f && ds.RecordCount() > 0 ? f->DisplayText() : QString();
}

double tutar(const data::ClientDataSet &ds, const char *alan)
{
    const data::Field *f = ds.FindField(QLatin1String(alan));
    return f && ds.RecordCount() > 0 ? f->AsFloat() : 0.0;
}

} // namespace

Tayrinti_fatura::Tayrinti_fatura(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ayrinti_fatura"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntısı"));
    setFont(widgets::programFontPx(11));
    resize(1284, 636);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Sized to the contents after each load (EnIyile); a wide invoice scrolls sideways.
    cxGrid2 = gecmis::izgaraKur(this, "cxGrid2", "cxGridDBTableView1", gecmis::faturaKolonlari(),
                                gecmis::gecmisSecenekleri());
    cxGrid2->setFooterSummaries({
        {QStringLiteral("OEMNO"), grid::SummaryKind::Count, {}, {}},
        {QStringLiteral("STOKHAR_MIKTAR"), grid::SummaryKind::Sum, {}, {}},
    });
    // The grid shows `fatura` directly, so what Yukle loads appears without further wiring; `alt`
    // is read only by EnIyile, never shown in a grid.
    cxGrid2->setDataSet(&fatura);
    l->addWidget(cxGrid2, 1);

    auto *alt_ = new QWidget(this);
    alt_->setObjectName(QStringLiteral("Panel1"));
    alt_->setFixedHeight(138);
    auto *al = new QHBoxLayout(alt_);
    al->setContentsMargins(2, 2, 2, 2);
    // The label pointers are stored into _tarih and the other members during this call, so they
    // are non-null once the constructor returns and EnIyile can write to them.
    auto *bilgiler = gecmis::bilgiGrubu(alt_, QStringLiteral("Evrak Bilgileri"), 304,
                                        {{"Tarih:", "_tarih", &_tarih},
                                         {"Evrak Cinsi:", "_evrakcinsi", &_evrakcinsi},
                                         {"Temsilci:", "_saticiadi", &_saticiadi},
                                         {"Evrak No:", "_evrakno", &_evrakno},
                                         {"Vade (Gün):", "_vadegun", &_vadegun}});
    al->addWidget(bilgiler);
    al->addStretch(1);
    Panel6 = new TToplamPaneli(alt_);
    Panel6->setFixedWidth(280);
    al->addWidget(Panel6);
    al->addWidget(gecmis::dugmeSutunu(alt_, "GridPanel1", QStringLiteral("Kapat"), "Kapat", &Kapat, &Button2));
    l->addWidget(alt_);
    connect(Kapat, &QPushButton::clicked, this, &QDialog::accept);
    // The export takes the grid's contents, so it covers the invoice lines only, not the totals
    // row or the header fields.
    connect(Button2, &QPushButton::clicked, this, [this] { gecmis::excelKaydet(cxGrid2, this); });
}

Tayrinti_fatura::~Tayrinti_fatura()
{
    // The grid is deleted here because it points at `fatura`. Left to QObject child cleanup in
    // QDialog's destructor, it would outlive the member datasets, which are destroyed first.
    delete cxGrid2;
}

bool Tayrinti_fatura::Yukle(TSQLConnection &bagc, int carino, int idno)
{
    // The second call runs only if the first succeeded, so at most one failure message appears. If
    // the lines fail to load, the totals are never requested and `alt` keeps its previous
    // contents.
    if (!UzakCagri(bagc, Acilis::Bildir,
                   [&](TServerMethods1Client &p) { SatirlariDoldur(p.FaturaGetir(carino, idno), fatura); }))
        return false;
    return UzakCagri(bagc, Acilis::Bildir,
                     [&](TServerMethods1Client &p) { SatirlariDoldur(p.FaturaAltGetir(idno), alt); });
}

void Tayrinti_fatura::EnIyile()
{
    // bestFit sizes the columns to the rows already loaded, so EnIyile has to follow Yukle.
    cxGrid2->bestFit();
    // Both datasets are moved to their first record because the helpers read the current record.
    // On an empty `alt`, every amount becomes the text for 0.
    if (alt.Active())
        alt.First();
    Panel6->YazMetin(TutarYazisi(tutar(alt, "TOPLAM")), TutarYazisi(tutar(alt, "TOPLAMINDIRIM")),
                     TutarYazisi(tutar(alt, "MATRAH")), TutarYazisi(tutar(alt, "KDVTUTAR")),
                     TutarYazisi(tutar(alt, "KDVDAHIL")));
    if (fatura.Active())
        fatura.First();
    _tarih->setText(gosterim(fatura, "STOKHAR_HAREKETTARIHI"));
    _evrakcinsi->setText(gosterim(fatura, "STOKHAR_HAREKETTIPI2"));
    _saticiadi->setText(gosterim(fatura, "SATICIADI"));
    _evrakno->setText(gosterim(fatura, "EVRAKNO"));
    _vadegun->setText(gosterim(fatura, "STOKHAR_VADE"));
    // Placement comes last: 40 pixels from the area's left, centred vertically, and 80 narrower
    // and 150 shorter than the available area.
    gecmis::pencereYerlestir(this, 40, -1, 80, 150);
}
