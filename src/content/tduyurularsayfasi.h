#pragma once
// The tab "Duyurular": the distributor's announcements, one picture a row, loaded each time the
// tab is shown; a double-click (or Enter) on one carries out its command.

#include "remote/baglanti.h"

#include <QWidget>

#include <functional>

class QTableWidget;

namespace widgets {
class BusyIndicator;
}

struct TDuyurularBaglam {
    explicit TDuyurularBaglam(TSQLConnection &c) : bagc(c) {}
    TSQLConnection &bagc;
    widgets::BusyIndicator *gifduyuru = nullptr; // the wait picture in the search bar
    // Carries out a command in the main window ("#KAMPANYA#", "#YENİ#" or a search text).
    std::function<void(const QString &)> komutCalistir;
};

class TDuyurularSayfasi : public QWidget {
    Q_OBJECT
public:
    TDuyurularSayfasi(TDuyurularBaglam baglam, QWidget *parent = nullptr);

    // Columns of the announcements view.
    enum Kolon { Duyuru = 0, Baslik = 1, Arama = 2 };

    // Empties and refills the list in the background; the grid is disabled meanwhile.
    void sTabSheetduyuruShow();
    // Carries out the focused row's command, if it has one.
    void cxGridduyuruBandedDuyuruDblClick();

    QTableWidget *cxGridduyuru = nullptr;

private:
    TDuyurularBaglam b;
};
