#pragma once
// The order panel under the cart (`Panel4`): delivery type, cargo type and firm with the firm's
// warning, the note, the totals of the marked lines, "Gönder" and "Excel Kaydet". "Gönder"
// checks the choices, confirms the summary and sends the marked lines as an order; the cart
// reloads on siparisGonderildi.

#include "remote/records/baglantiu.h"

#include "platform/dataset/clientdataset.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TRadioGrubu;
class TSQLConnection;
class TToplamPaneli;
struct TSepetToplam;
struct TSiparisOzeti;

// What the order panel needs of the cart tab.
struct TSiparisBaglami {
    TSQLConnection &bagc;       // the main connection; the type lists clone it
    TSonucBilgisi &sbilgi;      // the session record; the order sends a copy
    data::ClientDataSet &sepet; // the cart: an order needs a marked line
    // The overdue-balance warning shown under the summary.
    std::function<QString()> bakiyeUyarisi{};
    // "Yazdır" of the confirmation: prints the summary and the warning it shows (the dialog is
    // the print dialog's owner).
    std::function<void(QWidget *onay, const TSiparisOzeti &ozet, const QString &uyari)> onayiYazdir{};
};

class TSiparisPaneli : public QWidget {
    Q_OBJECT
public:
    explicit TSiparisPaneli(const TSiparisBaglami &baglam, QWidget *parent = nullptr);

    // Delivery and cargo types from the server; the second delivery type is chosen (the only
    // one when there is one). On every showing of the cart tab.
    void TeslimKargoTurleriYukle();
    // The totals of the marked lines in the totals panel.
    void ToplamlariYaz(const TSepetToplam &t);

    data::ClientDataSet kargo; // the firms of the chosen cargo type

    TRadioGrubu *teslimbox = nullptr;
    TRadioGrubu *boxkargo = nullptr;
    QGroupBox *kargoGrubu = nullptr;
    QComboBox *kargocombo = nullptr;
    QLabel *uyarikargo = nullptr;
    QGroupBox *mesajGrubu = nullptr;
    QPlainTextEdit *aciklamagir = nullptr;
    TToplamPaneli *Panel6 = nullptr; // the totals of the marked lines
    QPushButton *Button1 = nullptr; // "Gönder"
    QPushButton *Button2 = nullptr; // "Excel Kaydet"
    QPushButton *ButtonYazdir = nullptr; // "Yazdır"

Q_SIGNALS:
    // The server took the order ("Siparişiniz Gönderildi !" has been shown).
    void siparisGonderildi();
    // "Excel Kaydet": the cart exports its grid.
    void excelKaydetIstendi();
    // "Yazdır": the cart prints its grid with the totals.
    void yazdirIstendi();

protected:
    // Enter from a control of the panel that does not take it itself is "Gönder"; the note
    // takes it as a line break, a focused button presses itself.
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildTypes();
    void buildTotals();
    void buildButtons();

    void boxkargoClick();
    void KargoFirmalariYukle(int kargoTuru);
    void kargocomboChange();
    void Button1Click();
    bool SiparisGonder(int firma, int kargoTuru, int teslim);
    QString aciklama() const;

    TSQLConnection &bagc;
    TSonucBilgisi &sbilgi;
    data::ClientDataSet &sepet;
    std::function<QString()> m_bakiyeUyarisi;
    std::function<void(QWidget *, const TSiparisOzeti &, const QString &)> m_onayiYazdir;
};
