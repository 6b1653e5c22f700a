#pragma once
// "Cari Seçimi": a representative finds a customer by text or by the state of its orders (eight
// buttons with their counts), sees its master data and balance, opens its order balances and
// its PDF reports, and chooses it: the choice is written into the opener's session record.

#include "platform/dataset/clientdataset.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QDate;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TDBXReader;
class TServerMethods1Client;
class TSonucBilgisi;
class TSQLConnection;

namespace grid {
class DataGrid;
}

class Tseccari : public QDialog {
    Q_OBJECT
public:
    explicit Tseccari(QWidget *owner = nullptr);
    ~Tseccari() override;

    // The order states of the buttons and of CariSepetVer: 1 = stock in the cart, 2..7 = orders
    // received, approved, seen, partly prepared, prepared, shipped.
    enum Durum { Sepette = 1, Alindi, Onaylandi, Goruldu, ParcaliHazirlandi, Hazirlandi, SevkEdildi };

    // The counts on the buttons, read once before the dialog is shown.
    void SepetSayisiYaz();
    void TusSonuclari();

    // Enter in the search box: customers matching the text ("ı" sent as "i", trimmed; empty
    // lists all the user may see).
    void CarileriListele();
    // A status button: the customers with orders in that state (1: stock in the cart).
    void DurumCarileriListele(int durum);
    // "Seç" and double-click: the focused customer into the session record (CARINO above 0 only).
    void CariSec();

    void C1Click();                       // "Cari Özeti Göster"
    void B1Click();                       // "Bakiyelerini Göster"
    void CariAlSatTablosuSatcl1Click();   // "Cari Alış Satış Tablosu (Satıcılı)"
    void CariTopluAlacakVadeleri1Click(); // "Cari Toplu Alacak Vadeleri"

    // The report file: the documents folder, "rapor", raporno + carino, ".pdf".
    static QString RaporDosyasi(int raporno, int carino);
    // The search text as it is sent: every dotless "ı" as "i", blanks trimmed.
    static QString AramaMetniDuzelt(QString metin);

    TSQLConnection *bag = nullptr; // the opener's connection, opened around each call
    TSonucBilgisi *bilgim = nullptr; // the opener's session record, shared

    data::ClientDataSet CARILER;
    QPushButton *sBitBtn2 = nullptr; // "Tüm Carileri Listeler"
    // The status buttons sepettus, alinditus, onaylanditus, goruldutus, parcalihazirlandi,
    // hazirlanditus, sevktus, by state - 1.
    std::array<QPushButton *, 7> durumTuslari{};
    QLineEdit *NEdit1 = nullptr;
    grid::DataGrid *cxGrid1 = nullptr;
    QGroupBox *cariBilgileri = nullptr; // "Cari Bilgileri"
    QLabel *carikod = nullptr, *cariadi = nullptr, *yetkili = nullptr, *ozelkod = nullptr, *anagrup = nullptr,
           *altgrup = nullptr, *adres1 = nullptr, *adres2 = nullptr, *ilce = nullptr, *vergi = nullptr,
           *telefon1 = nullptr, *telefon2 = nullptr, *fax1 = nullptr, *fax2 = nullptr, *gsm = nullptr,
           *email = nullptr, *indirim = nullptr, *vade = nullptr, *bakiye = nullptr;
    std::vector<QLabel *> cokSatirli; // the lines of address, phone and fax
    QMenu *popup = nullptr;
    QAction *C1 = nullptr;
    QAction *B1 = nullptr;
    QAction *CariAlSatTablosuSatcl1 = nullptr;
    QAction *CariTopluAlacakVadeleri1 = nullptr;
    QPushButton *Button1 = nullptr; // "Seç"
    QPushButton *Button2 = nullptr; // "Vazgeç"

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildButtons(QWidget *panel);
    void buildDetail(QWidget *panel);
    // One listing: the rows of `cagri` (with a fresh copy of the session record) into CARILER,
    // columns fitted, the first row focused.
    void listele(const std::function<TDBXReader *(TServerMethods1Client &, TSonucBilgisi &kopya)> &cagri);
    void DetayYaz();
    void aramaKutusunaDon();
    // The focused row's CARINO (0 without one).
    int odaktakiCari() const;
    void RaporGoster(int raporno, int carino, QDate tarih1, QDate tarih2, const QString &saticiadi);
};
