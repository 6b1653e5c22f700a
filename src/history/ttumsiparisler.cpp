/*
 * Builds the order movements dialog: a grid bound to the dialog's own bakiyesepet dataset, with a
 * count and two sums in its footer, and a bottom bar with Excel export and close. The caller sets
 * bilgi, stokno and bagim first, since Getir reads all three. RolDuzeniUygula adjusts the columns,
 * Getir fills bakiyesepet through the remote call, and Goster places the window.
 */
#include "ttumsiparisler.h"

#include "gecmiskolonlari.h"
#include "gecmisortak.h"

#include "platform/grid/datagrid.h"
#include "platform/widgets/theme.h"
#include "remote/records/baglantiu.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Ttumsiparisler::Ttumsiparisler(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("tumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));
    setFont(widgets::programFontPx(11));
    resize(1284, 661);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    grid::ViewOptions o = gecmis::gecmisSecenekleri();
    o.autoWidth = true;
    cxGrid1 = gecmis::izgaraKur(this, "cxGrid1", "cxGridDBTableView1", gecmis::siparisHareketKolonlari(), o);
    // The footer shows the number of rows (counted on VERILISTARIHI), the total quantity and the
    // total remaining.
    cxGrid1->setFooterSummaries({
        {QStringLiteral("VERILISTARIHI"), grid::SummaryKind::Count, {}, {}},
        {QStringLiteral("MIKTAR"), grid::SummaryKind::Sum, {}, {}},
        {QStringLiteral("KALAN"), grid::SummaryKind::Sum, {}, {}},
    });
    // The grid reads bakiyesepet, a member of the dialog. Getir refills that same dataset in
    // place.
    cxGrid1->setDataSet(&bakiyesepet);
    l->addWidget(cxGrid1, 1);

    auto *alt = new QWidget(this);
    alt->setObjectName(QStringLiteral("Panel1"));
    alt->setFixedHeight(68);
    auto *al = new QHBoxLayout(alt);
    al->setContentsMargins(4, 4, 4, 4);
    al->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), alt);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Kapat"), alt);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {Button2, Button1}) {
        // Each button is exactly 60 high and at least 100 wide. A longer caption widens the button
        // to its size hint.
        b->setFixedSize(qMax(100, b->sizeHint().width()), 60);
        al->addWidget(b);
    }
    l->addWidget(alt);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { gecmis::excelKaydet(cxGrid1, this); });
}

Ttumsiparisler::~Ttumsiparisler()
{
    // The grid is a child widget, and QWidget's destructor deletes children only after this
    // class's members, bakiyesepet included, are destroyed. Deleting the grid here first keeps it
    // from outliving the dataset it shows.
    delete cxGrid1;
}

void Ttumsiparisler::RolDuzeniUygula(int musteriTipi)
{
    // Types 1 and 2 unlock ELDEKI. Type 3 hides DURUM and removes it from the column chooser. Any
    // other value keeps the default columns.
    if (musteriTipi == 1 || musteriTipi == 2) {
        cxGrid1->setColumnVisible(QStringLiteral("ELDEKI"), true);
        cxGrid1->setColumnInChooser(QStringLiteral("ELDEKI"), true);
    }
    if (musteriTipi == 3) {
        cxGrid1->setColumnVisible(QStringLiteral("DURUM"), false);
        cxGrid1->setColumnInChooser(QStringLiteral("DURUM"), false);
    }
}

bool Ttumsiparisler::Getir()
{
    // Without a connection or account info nothing is fetched, and the result is false.
    if (!bagim || !bilgi)
        return false;
    const int carino = bilgi->CARINO;
    // The result is UzakCagri's own. SatirlariDoldur writes the rows of TumSiparislerVer for this
    // account and stokno into bakiyesepet.
    return UzakCagri(*bagim, Acilis::DogrudanBildir, [&](TServerMethods1Client &p) {
        SatirlariDoldur(p.TumSiparislerVer(carino, stokno), bakiyesepet);
    });
}

void Ttumsiparisler::Goster()
{
    gecmis::pencereYerlestir(this, 50, 50, 100, 150);
}
