#pragma once
// "Şifre Değiştirme İsteği": the customer asks the distributor for a new password; the firm's
// details come filled in from the session and the customer's card.

#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

class Tkullanicikayit : public QDialog {
    Q_OBJECT
public:
    explicit Tkullanicikayit(QWidget *owner = nullptr);

    // Keeps a clone of `_c` and a copy of `_b`, reads the computer ID and fills the fields from
    // the session and the card. An error of the card's call propagates (the dialog is then not
    // shown).
    void Ac(QWidget *owner, TSQLConnection &_c, const TSonucBilgisi &_b);

    void Button2Click(); // "Gönder"
    void Button1Click(); // "Kapat"

    std::shared_ptr<TSQLConnection> con;
    TSonucBilgisi Bilgim;
    QString _idsi;

    QLabel *lblid = nullptr;
    QLineEdit *firmaadi = nullptr, *adres1 = nullptr, *adres2 = nullptr, *ilce = nullptr, *sehir = nullptr,
              *telefon = nullptr, *fax = nullptr, *vd = nullptr, *vn = nullptr, *yetkili = nullptr,
              *kullaniciadi = nullptr, *sifre = nullptr, *mail = nullptr, *kargoambar = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button1 = nullptr;

private:
    void KartBilgileriniDoldur();
    bool IstekKontrol();
    void IstekGonder();
};
