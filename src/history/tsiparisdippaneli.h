#pragma once
// The footer of an order (`Panel1`, 138 high) under the order detail and the balances: the group
// "Sipariş Bilgileri" (state, delivery type, cargo type, cargo, orderer), the notes of both sides,
// the totals and the buttons "Kapat" and "Excel Kaydet".

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TSiparisDipAyrinti;
class TToplamPaneli;

class TSiparisDipPaneli : public QWidget {
    Q_OBJECT
public:
    explicit TSiparisDipPaneli(QWidget *parent = nullptr);

    // The footer's texts into the labels and notes; with saticiNotu a seller's note that is not
    // blank follows "Siparişi Alanın Notu:" under a line of hyphens.
    void DipYaz(const TSiparisDipAyrinti &asagi, bool saticiNotu);

    QLabel *_sipdurun = nullptr;
    QLabel *_teslimcinsi = nullptr;
    QLabel *_kargocinsi = nullptr;
    QLabel *_kargo = nullptr;
    QLabel *_veren = nullptr;
    QPlainTextEdit *_sizin = nullptr; // "Mesajınız:"
    QPlainTextEdit *_bizim = nullptr; // "Siparişi Alanın Notu:"
    TToplamPaneli *toplam = nullptr;
    QPushButton *Button1 = nullptr; // "Kapat"
    QPushButton *Button2 = nullptr; // "Excel Kaydet"
};
