#pragma once
// "Fiyat Değiştir": a balance line's new unit price and discount rate, with the net and the
// VAT-inclusive price previewed after every key.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

class Tfiyatdegistir : public QDialog {
    Q_OBJECT
public:
    explicit Tfiyatdegistir(QWidget *owner = nullptr);

    // The line's price and discount; the previews keep "Net Fiyat:" until the first key.
    void Doldur(double fiyat, double iskonto);
    // net = price less the discount (when above 0), the VAT-inclusive price net × 1.2, each
    // "#,###,##00.00".
    void FiyatHesapla();

    QDoubleSpinBox *_fiyat = nullptr;   // "Fiyat:"
    QDoubleSpinBox *_iskonto = nullptr; // "İndirim Oranı %:", at most 100
    QLabel *LBLNET = nullptr;
    QLabel *LABELKDV = nullptr;
    QPushButton *Button1 = nullptr; // "Değiştir"
    QPushButton *Button2 = nullptr; // "Vazgeç"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
