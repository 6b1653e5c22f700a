#pragma once
// "Tarih Seç": one or two days for a customer report. Both pickers start at today; "Seç"
// accepts. A report that needs one day hides the second picker.

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

class Ttarihsec : public QDialog {
    Q_OBJECT
public:
    explicit Ttarihsec(QWidget *owner = nullptr);

    // Shows the second picker (two dates) or hides it (one).
    void IkiTarih(bool iki);
    QDate tarih1() const;
    QDate tarih2() const;

    QLabel *Label1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QLabel *Label2 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QPushButton *Button1 = nullptr; // "Seç"
};
