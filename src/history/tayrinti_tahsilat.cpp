#include "tayrinti_tahsilat.h"

#include "gecmiskolonlari.h"
#include "gecmisortak.h"

#include "platform/grid/datagrid.h"
#include "platform/services/services.h"
#include "platform/widgets/theme.h"
#include "remote/uzakcagri.h"
#include "session/kimlik.h"
#include "session/ortak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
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
    return QDir(BelgelerKlasoru()).filePath(QStringLiteral("sanalposodeme%1.pdf").arg(sirano));
}

bool Tayrinti_tahsilat::Yukle(TSQLConnection &bagc, int idno)
{
    return UzakCagri(bagc, Acilis::Bildir, [&](TServerMethods1Client &p) {
        TDBXReader *satirlar = p.Tahsilat(idno);
        sirano = p.SanalposSiranoVer(idno);
        SatirlariDoldur(satirlar, TAH);
    });
}

void Tayrinti_tahsilat::EnIyile()
{
    SayiAlanlariniBicimle(TAH);
    cxGrid2->bestFit();
    belgeyaz->setVisible(sirano > 0);
}

void Tayrinti_tahsilat::belgeyazClick()
{
    const QString dosya = MakbuzDosyasi(sirano);
    // An older receipt of the same number never stands in for this one.
    if (QFile::exists(dosya))
        QFile::remove(dosya);
    if (!con)
        return;
    QByteArray pdf;
    bool alindi = false;
    UzakCagri(*con, Acilis::Dogrudan, [&](TServerMethods1Client &p) {
        try {
            qint64 boy = 0;
            TStream *akis = p.SAnalPosPdfVer(sirano, boy);
            pdf = AkisiKopyala(akis, boy);
            alindi = !pdf.isEmpty();
        } catch (const std::exception &) {
            alindi = false;
        }
    });
    if (alindi) {
        QDir().mkpath(QFileInfo(dosya).absolutePath());
        QSaveFile f(dosya);
        alindi = f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size() && f.commit();
    }
    if (!alindi || !QFile::exists(dosya)) {
        MesajGoster(QStringLiteral("Makbuz alınamadı, PDF dosyası kaydedilmedi !"), mtWarning, {mbOK}, mbOK);
        return;
    }
    services::current().openUrl(QUrl::fromLocalFile(dosya));
}
