#pragma once
// "Hızlı Sipariş": a list of codes and quantities pasted, opened or dropped as a file is sent to
// the cart; the review list shows each line's outcome, an ambiguous line gets its part chosen
// from the candidates, and the lines that failed can be saved as an .xlsx sheet. The same window
// reviews a reorder ("Tekrar Sipariş Ver").

#include "hizlisiparis.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;
class TSonucBilgisi;
class TSQLConnection;

struct THizliSiparisBaglami {
    TSQLConnection &bagc;
    TSonucBilgisi &sbilgi;
    // Main thread, after a run or a choice that added to the cart.
    std::function<void()> sepetDegisti{};
};

class IncelemeModeli;

class THizliSiparis : public QDialog {
    Q_OBJECT
public:
    THizliSiparis(const THizliSiparisBaglami &baglam, QWidget *owner = nullptr);
    ~THizliSiparis() override;

    // Reorder: these lines, the input hidden; call Baslat() before showing.
    void TekrarSiparisIcin(const QList<siparis::Girdi> &girdiler, const QString &baslik);

    // Reads a list file (open or drop) into the review as pending lines; false (the reason shown)
    // when it cannot be read.
    bool DosyaYukle(const QString &yol);
    // "Dosya Aç...": the open dialog, then DosyaYukle.
    void DosyaAcClick();
    // "Sepete Ekle": the box's text (or the file read) when it changed, else the lines still
    // pending or cancelled; false when there was nothing to send.
    bool Baslat();
    void IptalClick();
    // "Seç...": the candidates of the focused ambiguous line.
    void AdaySecClick();
    // "Hatalı Satırları Excel'e Kaydet".
    void HatalilariKaydetClick();

    siparis::HizliSiparis &motor() { return *m_motor; }
    // The review row (engine line) of the view's focused row; -1 when none.
    int odakSatiri() const;
    bool odakSatiriniSec(int satir);

    QPlainTextEdit *metinKutusu = nullptr;
    QLabel *kaynak = nullptr;
    QPushButton *DosyaAc = nullptr;
    QPushButton *SepeteEkle = nullptr;
    QProgressBar *ilerleme = nullptr;
    QPushButton *Iptal = nullptr;
    QComboBox *sonucFiltresi = nullptr;
    QLabel *ozet = nullptr;
    QTableView *inceleme = nullptr;
    QPushButton *AdaySec = nullptr;
    QPushButton *HatalilariKaydet = nullptr;
    QPushButton *Kapat = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void dugmeleriAyarla();
    void ozetiYaz();
    void bitti(int eklenen);

    THizliSiparisBaglami m_baglam;
    siparis::HizliSiparis *m_motor = nullptr;
    IncelemeModeli *m_model = nullptr;
    QSortFilterProxyModel *m_suzgec = nullptr;
    QWidget *m_girisAlani = nullptr;
    // The lines of the file read, until the box is edited.
    QList<siparis::ListeSatiri> m_dosyaSatirlari;
    bool m_dosyaVar = false;
    bool m_kaynakDegisti = false;
};

// The candidates of an ambiguous line; the chosen stock number after OK.
class TAdaySecici : public QDialog {
    Q_OBJECT
public:
    TAdaySecici(const siparis::Satir &satir, QWidget *owner = nullptr);
    int secilenStokno() const;

    QTableWidget *adaylar = nullptr;
    QPushButton *Sec = nullptr;
    QPushButton *Vazgec = nullptr;

private:
    QList<siparis::Aday> m_adaylar;
};
