#pragma once
// What the history windows share: their grid, window placement and "Excel Kaydet".

#include "platform/grid/column.h"

#include <initializer_list>

class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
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

// A group box of captions with their value labels (bold 11-pixel, selectable, named for screen
// readers after the caption): {"Kargo:", "_kargo", &_kargo}.
struct BilgiSatiri {
    const char *baslik;
    const char *ad;
    QLabel **etiket;
};
QGroupBox *bilgiGrubu(QWidget *parent, const QString &baslik, int genislik, std::initializer_list<BilgiSatiri> satirlar);

// The column of two buttons at the right of a window's bottom panel: `ust` above "Excel Kaydet"
// (object name Button2), one width for both.
QWidget *dugmeSutunu(QWidget *parent, const char *panelAdi, const QString &ustYazi, const char *ustAdi,
                     QPushButton **ust, QPushButton **excel);

// "Değiştir" (accepts) and "Vazgeç" (rejects) at the bottom right of a small dialog.
void degistirVazgec(QDialog *dialog, QPushButton **degistir, QPushButton **vazgec);

// "Excel Kaydet": the save dialog, then the whole grid into the chosen workbook; a failure is
// shown by the error display.
void excelKaydet(grid::DataGrid *izgara, QWidget *sahibi);

} // namespace gecmis
