#pragma once
// "Bakiye Değiştir": the part, its ordered, delivered and remaining quantities and stock on hand,
// and the new balance (whole numbers 1 to 1000). "Değiştir" or Enter in the box accepts.

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

class Tbakiyedegistir : public QDialog {
    Q_OBJECT
public:
    explicit Tbakiyedegistir(QWidget *owner = nullptr);

    // A quantity as the dialog shows it: the locale's shortest number text without thousands
    // separators (2,5 and 10 in a Turkish locale).
    static QString MiktarYazisi(double miktar);

    QLabel *barkod = nullptr;
    QLabel *adi = nullptr;
    QLabel *finishkod = nullptr;
    QLabel *marka = nullptr;
    QLabel *model = nullptr;
    QLabel *alinansiparis = nullptr;
    QLabel *teslimedilen = nullptr;
    QLabel *elimizde = nullptr;
    QLabel *eskibakiye = nullptr;
    QSpinBox *adet = nullptr; // "Yeni bakiye:"
    QPushButton *Button1 = nullptr; // "Değiştir"
    QPushButton *Button2 = nullptr; // "Vazgeç"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
