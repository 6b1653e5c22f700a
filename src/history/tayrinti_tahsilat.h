#pragma once
// "Evrak Ayrıntı": a payment's or collection's rows and, for a card payment through the virtual
// point of sale, "PDF Al": the receipt fetched from the server, saved as
// "sanalposodeme<n>.pdf" in the documents folder and opened with the user's PDF viewer.

#include "platform/dataset/clientdataset.h"

#include <QDialog>

class QPushButton;
class TSQLConnection;

namespace grid {
class DataGrid;
}

class Tayrinti_tahsilat : public QDialog {
    Q_OBJECT
public:
    explicit Tayrinti_tahsilat(QWidget *owner = nullptr);
    ~Tayrinti_tahsilat() override;

    // The rows (Tahsilat) and the receipt number (SanalposSiranoVer) on one proxy over `bagc`,
    // opened with the connection message; false when it could not connect (the message has been
    // shown and the window is not to be shown).
    bool Yukle(TSQLConnection &bagc, int idno);
    // Amounts formatted; "PDF Al" only for a receipt number above 0.
    void EnIyile();
    // "PDF Al".
    void belgeyazClick();

    // The receipt's file: the documents folder, "sanalposodeme", the number, ".pdf".
    static QString MakbuzDosyasi(int sirano);

    TSQLConnection *con = nullptr; // the connection "PDF Al" uses (the main window's)
    int sirano = 0;                // the receipt number; 0: none

    data::ClientDataSet TAH;
    grid::DataGrid *cxGrid2 = nullptr;
    QPushButton *belgeyaz = nullptr; // "PDF Al"
    QPushButton *Kapat = nullptr;
    QPushButton *Button2 = nullptr; // "Excel Kaydet"
};
