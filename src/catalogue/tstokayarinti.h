#pragma once
// The add-to-cart dialog: the part's picture and texts, unit price, discount, price with VAT and
// the total for the typed quantity. The opener fills it (add or change mode) and shows it
// modally; OK ("Sipariş ekle" or Enter in the quantity box) means send.

#include <QDialog>
#include <QImage>
#include <QLineEdit>

#include <functional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// A read-only money box: keeps its value and shows it as "#,###,##0.00". When made editable,
// the typed text is read back as a number in the locale.
class TParaKutusu : public QLineEdit {
    Q_OBJECT
public:
    explicit TParaKutusu(QWidget *parent = nullptr);
    double Value() const;
    void setValue(double v);

Q_SIGNALS:
    void tusBirakildi(); // key released (KeyUp)

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    double m_value = 0;
    QString m_shown;
};

class Tstokayarinti : public QDialog {
    Q_OBJECT
public:
    explicit Tstokayarinti(QWidget *parent = nullptr);

    // VAT-inclusive unit price for the first total.
    double kdvlifiyat = 0;
    // Runs on OK before the dialog closes; false keeps it open with what was typed.
    std::function<bool()> onayla;

    // Top panel.
    QLabel *barkod = nullptr;
    QLabel *adi = nullptr;
    QLabel *finishkod = nullptr;
    QLabel *marka = nullptr;
    QLabel *model = nullptr;
    // Picture.
    QLabel *Image1 = nullptr;
    // Bottom panel.
    QLabel *Label1 = nullptr;
    QSpinBox *adet = nullptr;
    // Stands in for adet for a quantity that is not a whole number from 1 to 10000 (change mode).
    QDoubleSpinBox *adetKesirli = nullptr;
    QLabel *Label2 = nullptr;
    TParaKutusu *birimfiyat = nullptr;
    QLabel *indirimoran = nullptr;
    TParaKutusu *indtutar = nullptr;
    QLabel *Label3 = nullptr;
    TParaKutusu *kdvdahiltutar = nullptr;
    QLabel *sLabel6 = nullptr;
    TParaKutusu *geneltutar = nullptr;
    QPushButton *ParcaliTus1 = nullptr;
    QPushButton *ParcaliTus2 = nullptr;

    // Shows a part's photo in Image1, scaled down proportionally when it does not fit, at the
    // screen's pixel ratio.
    void ResimGoster(const QImage &photo);
    // The place of the photo, in device-independent pixels.
    static QSize resimAlani();
    // The placeholder shown while a part has no picture.
    static QPixmap yerTutucuResim();

    // quantity × kdvlifiyat, rounded (the first total).
    void TutarHesapla();
    // price with VAT box × quantity, rounded.
    void TutarYenile();
    // The quantity as typed, read in the locale (1 when it cannot be read).
    double miktar() const;
    // Shows this quantity; one that adet cannot hold goes into adetKesirli unchanged.
    void MiktarYaz(double miktar);

    void accept() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adetChange();
    bool kesirli() const;
    QWidget *miktarKutusu() const;
    double m_kesirliMiktar = 0; // the quantity given to adetKesirli, sent as it is when untouched
    QString m_kesirliYazi;      // and its text then
};
