#pragma once
// "Evrak Ayrıntısı": an invoice's lines with its header (date, kind, representative, number, due
// days) and the server's totals.

#include "platform/dataset/clientdataset.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TSQLConnection;
class TToplamPaneli;

namespace grid {
class DataGrid;
}

class Tayrinti_fatura : public QDialog {
    Q_OBJECT
public:
    explicit Tayrinti_fatura(QWidget *owner = nullptr);
    ~Tayrinti_fatura() override;

    // The lines (FaturaGetir for the account) and the totals row (FaturaAltGetir) over `bagc`,
    // each opened with the connection message. False when a load could not connect: the message
    // has been shown once and the window is not to be shown.
    bool Yukle(TSQLConnection &bagc, int carino, int idno);
    // Columns fitted, the totals and the header written, the window placed, amounts formatted.
    void EnIyile();

    data::ClientDataSet fatura;
    data::ClientDataSet alt;
    grid::DataGrid *cxGrid2 = nullptr;
    QLabel *_tarih = nullptr;
    QLabel *_evrakcinsi = nullptr;
    QLabel *_saticiadi = nullptr;
    QLabel *_evrakno = nullptr;
    QLabel *_vadegun = nullptr;
    TToplamPaneli *Panel6 = nullptr;
    QPushButton *Kapat = nullptr;
    QPushButton *Button2 = nullptr; // "Excel Kaydet"
};
