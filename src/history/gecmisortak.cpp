#include "gecmisortak.h"

#include "gecmiskolonlari.h"

#include "platform/grid/datagrid.h"
#include "platform/services/mesaj.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

namespace gecmis {

grid::DataGrid *izgaraKur(QWidget *parent, const char *ad, const char *gorunum, const QList<grid::Column> &kolonlar,
                          const grid::ViewOptions &secenekler, int yaziBoyu)
{
    auto *g = new grid::DataGrid(parent);
    g->setObjectName(QLatin1String(ad));
    g->view()->setObjectName(QLatin1String(gorunum));
    g->setOptions(secenekler);
    g->setStyles(gecmisStilleri(yaziBoyu));
    g->setColumns(kolonlar);
    return g;
}

void pencereYerlestir(QWidget *pencere, int sol, int ust, int yatayPay, int dikeyPay)
{
    const QScreen *ekran = pencere->screen() ? pencere->screen() : QGuiApplication::primaryScreen();
    if (!ekran)
        return;
    const QRect alan = ekran->availableGeometry();
    const int genislik = qMax(400, alan.width() - yatayPay);
    const int yukseklik = qMax(300, alan.height() - dikeyPay);
    const int y = ust >= 0 ? alan.top() + ust : alan.top() + (alan.height() - yukseklik) / 2;
    pencere->setGeometry(alan.left() + sol, y, genislik, yukseklik);
}

void excelKaydet(grid::DataGrid *izgara, QWidget *sahibi)
{
    const grid::ExportResult r = izgara->exportToExcel(sahibi);
    if (r.status == grid::ExportResult::Failed)
        services::ShowException(r.error);
}

} // namespace gecmis
