/*
 * Shows a collection's rows in a grid, with Kapat, Excel Kaydet and a "PDF Al" button that fetches
 * a receipt PDF from the server. Yukle fills `TAH` and records `sirano`, the number
 * SanalposSiranoVer returns for the collection. EnIyile then formats the numeric fields, fits the
 * columns and reveals PDF Al only when sirano is positive. PDF Al uses the `con` connection and
 * saves the receipt under the documents folder in a file named after sirano.
 */
#include "tayrinti_tahsilat.h"

#include "gecmiskolonlari.h"
#include "gecmisortak.h"

#include "platform/grid/datagrid.h"
#include "platform/widgets/theme.h"
#include "remote/uzakcagri.h"
#include "session/kimlik.h"
#include "session/ortak.h"
#include "session/sunucupdfi.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tayrinti_tahsilat::Tayrinti_tahsilat(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ayrinti_tahsilat"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntı"));
    setFont(widgets::programFontPx(11));
    resize(1064, 529);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    cxGrid2 = gecmis::izgaraKur(this, "cxGrid2", "cxGridDBTableView1", gecmis::tahsilatKolonlari(),
                                gecmis::gecmisSecenekleri());
    // The grid has no footer summaries; it shows `TAH` as loaded.
    cxGrid2->setDataSet(&TAH);
    l->addWidget(cxGrid2, 1);

    auto *alt = new QWidget(this);
    alt->setObjectName(QStringLiteral("Panel1"));
    alt->setFixedHeight(92);
    auto *al = new QHBoxLayout(alt);
    al->setContentsMargins(2, 2, 2, 2);
    belgeyaz = new QPushButton(QStringLiteral("PDF Al"), alt);
    belgeyaz->setObjectName(QStringLiteral("belgeyaz"));
    belgeyaz->setFixedSize(177, 86);
    belgeyaz->setVisible(false);
    al->addWidget(belgeyaz);
    al->addStretch(1);
    al->addWidget(gecmis::dugmeSutunu(alt, "GridPanel1", QStringLiteral("Kapat"), "Kapat", &Kapat, &Button2));
    l->addWidget(alt);
    connect(belgeyaz, &QPushButton::clicked, this, [this] { HataGostererek([this] { belgeyazClick(); }); });
    connect(Kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { gecmis::excelKaydet(cxGrid2, this); });
}

Tayrinti_tahsilat::~Tayrinti_tahsilat()
{
    delete cxGrid2;
}

QString Tayrinti_tahsilat::MakbuzDosyasi(int sirano)
{
    // For example, sirano 57 gives sanalposodeme57.pdf inside BelgelerKlasoru().
    return QDir(BelgelerKlasoru()).filePath(QStringLiteral("sanalposodeme%1.pdf").arg(sirano));
}

bool Tayrinti_tahsilat::Yukle(TSQLConnection &bagc, int idno)
{
    // Inside one remote call, the reader is taken first, then sirano is requested, and only then
    // are the rows copied into TAH.
    return UzakCagri(bagc, Acilis::Bildir, [&](TServerMethods1Client &p) {
        TDBXReader *satirlar = p.Tahsilat(idno);
        sirano = p.SanalposSiranoVer(idno);
        SatirlariDoldur(satirlar, TAH);
    });
}

void Tayrinti_tahsilat::EnIyile()
{
    // Numeric fields are formatted before bestFit, so the fitted widths match the formatted text.
    SayiAlanlariniBicimle(TAH);
    cxGrid2->bestFit();
    // A sirano of 0 or less means there is no receipt, so the button stays hidden.
    belgeyaz->setVisible(sirano > 0);
}

void Tayrinti_tahsilat::belgeyazClick()
{
    // With no `con` set, a click does nothing.
    if (!con)
        return;
    // sirano is copied and captured by value, so the file name and the request use the same number
    // even if a later load changes the member.
    const int numara = sirano;
    SunucuPdfiniAc(
        *con, MakbuzDosyasi(numara),
        [numara](TServerMethods1Client &p, qint64 &boy) { return p.SAnalPosPdfVer(numara, boy); },
        QStringLiteral("Makbuz alınamadı, PDF dosyası kaydedilmedi !"));
}
