#pragma once
// "Cari Analiz": the account's balance as of a chosen date, the ageing of its open debit by due
// date, the monthly purchases and payments of the last twelve months and a chart of the running
// balance. Loads the statement itself in the background on its own clone, and the due days of
// the invoices still open (their first line's due days) as the date needs them.

#include "carianaliz.h"
#include "gecmisbaglam.h"

#include <QDialog>

#include <map>
#include <memory>
#include <vector>

class QChartView;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class TSQLConnection;

namespace widgets {
class BusyIndicator;
}

class TCariAnaliz : public QDialog {
    Q_OBJECT
public:
    explicit TCariAnaliz(const TGecmisBaglam &baglam, QWidget *owner = nullptr);
    ~TCariAnaliz() override;

    // The window of the session's account, owned by the main window: made and loaded on the
    // first call, brought to the front on the next ones. Non-modal.
    static TCariAnaliz *Goster(const TGecmisBaglam &baglam);

    // Loads the statement (and the due days the date needs) in the background.
    void Yukle();
    bool yukleniyor() const { return m_calisan > 0; }
    // Recomputes the figures for the date in `Tarih` from what has been loaded.
    void Hesapla();

    const std::vector<analiz::Hareket> &hareketler() const { return m_hareketler; }
    const std::map<int, int> &vadeler() const { return m_vadeler; }
    const analiz::Yaslandirma &yaslandirma() const { return m_yas; }
    const std::vector<analiz::AylikSatir> &aylar() const { return m_aylar; }
    const std::vector<analiz::BakiyeNoktasi> &seri() const { return m_seri; }

    QDateEdit *Tarih = nullptr;
    QLabel *bakiyel = nullptr;   // the balance as of the date with its side
    QLabel *durumlabel = nullptr; // what the ageing says beside its table
    QTableWidget *yaslandirmagrid = nullptr;
    QTableWidget *aylikgrid = nullptr;
    QChartView *bakiyegrafigi = nullptr;
    QPushButton *Yenile = nullptr;
    QPushButton *Kapat = nullptr;
    widgets::BusyIndicator *gifanaliz = nullptr;

Q_SIGNALS:
    // A load (the statement, or due days) has finished; hata: it could not be done.
    void yuklendi(bool hata);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void vadeleriGetir(const std::vector<int> &idnolar);
    void calismaBasladi();
    void calismaBitti(bool hata);
    void yaslandirmaGoster();
    void aylikGoster();
    void grafikGoster();

    TGecmisBaglam m_baglam;
    int m_carino = 0;
    int m_calisan = 0;
    int m_yuklemeNo = 0;
    bool m_yuklendi = false;
    std::vector<analiz::Hareket> m_hareketler;
    std::map<int, int> m_vadeler;
    analiz::Yaslandirma m_yas;
    std::vector<analiz::AylikSatir> m_aylar;
    std::vector<analiz::BakiyeNoktasi> m_seri;
};
