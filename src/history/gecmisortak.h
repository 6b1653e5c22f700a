#pragma once
// What the history windows share: their grid, window placement and "Excel Kaydet".

#include "platform/grid/column.h"

class QWidget;

namespace grid {
class DataGrid;
struct ViewOptions;
}

namespace gecmis {

// A history grid with these columns (object names `ad` and `gorunum` for its view).
grid::DataGrid *izgaraKur(QWidget *parent, const char *ad, const char *gorunum, const QList<grid::Column> &kolonlar,
                          const grid::ViewOptions &secenekler, int yaziBoyu = 13);

// Left edge `sol`, width and height the screen's less the margins; `ust` < 0 keeps the window
// centred vertically on the screen.
void pencereYerlestir(QWidget *pencere, int sol, int ust, int yatayPay, int dikeyPay);

// "Excel Kaydet": the save dialog, then the whole grid into the chosen workbook; a failure is
// shown by the error display.
void excelKaydet(grid::DataGrid *izgara, QWidget *sahibi);

} // namespace gecmis
