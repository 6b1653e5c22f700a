#pragma once
// The login dialog: remembers the last name and password in "ayar.ini", looks up the outside
// address, asks the server for the user record of this computer and checks the typed name and
// password against it. Closes with OK once the session record is filled.

#include <QDialog>
#include <QString>

#include <atomic>
#include <memory>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TGirisYardimcisi;
class TSonucBilgisi;
class TSQLConnection;

namespace widgets {
class BusyIndicator;
}

class Tgirisform : public QDialog {
    Q_OBJECT
public:
    explicit Tgirisform(QWidget *parent = nullptr);
    ~Tgirisform() override;

    // Set by the opener before the dialog is shown: the main connection (only cloned here), the
    // shared session record the login fills, and the steps of the higher layers.
    TSQLConnection *bagim = nullptr;
    TSonucBilgisi *Bilgim;
    TGirisYardimcisi *yardimci = nullptr;

    // The program's own version; the server announces the one it expects.
    static constexpr int kSurum = 5;
    // AyarKlasoru() + "/ayar.ini".
    static QString AyarDosyasi();

    QLabel *Image1 = nullptr;
    QLabel *RxLabel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *adi = nullptr;
    QLineEdit *sifre = nullptr;
    QCheckBox *benihatirla = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    widgets::BusyIndicator *RxGIFAnimator1 = nullptr;

    void Button1Click();
    void Button2Click();
    // Closing the window gives up like "Vazgeç" does, and the opener ends the program.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct GirisDurumu;

    void FormCreate();
    void AyarOku();
    void AyarKaydet();
    void adiKeyDown(QKeyEvent *key);
    void sifreKeyDown(QKeyEvent *key);
    void Devamet(const QString &disIp);
    void Karar(const GirisDurumu &durum);
    void bosUyari(const QString &metin, QLineEdit *kutu);
    void tekrarDene();

    QString idsi;
    std::unique_ptr<TSonucBilgisi> m_bilgi; // used until the opener hands in the shared record
    // Set when the dialog goes away or the user gives up; ends the outside-address retries.
    std::shared_ptr<std::atomic<bool>> m_vazgec;
};
