#pragma once
// The program update download: fetches the setup program from the download server with a
// progress display, starts it with "/silent" and ends the program. Only a complete, successful
// answer is saved and started; anything else shows the error dialog and ends the program.
// With a signing key in the installation settings the detached signature beside the setup
// ("KolvexSetup.exe.sig", the raw 64 bytes) is fetched first, and the setup is saved under its
// name and started only when the signature verifies over the downloaded bytes.

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QTemporaryFile;
class TSQLConnection;

class Tdosyaindir : public QDialog {
    Q_OBJECT
public:
    // Yeni: _y is the version the server expects.
    Tdosyaindir(QWidget *owner, int _y);
    ~Tdosyaindir() override;

    bool basladi = false;
    // The opener's connection; the download does not use it.
    TSQLConnection *bag = nullptr;

    QLabel *sLabel1 = nullptr;
    QLabel *bilgi = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    QUrl adres() const { return m_adres; }
    // Largest setup accepted (tests lower it).
    qint64 enBuyukBoyut;

    // "/exe/KolvexSetup.exe" on the configured download server.
    static QUrl indirmeAdresi();
    // The signature beside it: the same address + ".sig".
    static QUrl imzaAdresi();
    // YerelVeriKlasoru() + "/KolvexSetup.exe".
    static QString yerelDosya();
    // The progress text for bytes read of the announced length, in the current locale.
    static QString ilerlemeMetni(qint64 okunan, qint64 toplam);

    // Does nothing until the download has ended: the update cannot be skipped.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormActivate();
    // For each received portion: the announced length and the bytes read so far.
    void NetHTTPClient1ReceiveData(qint64 toplam, qint64 okunan);
    void NetHTTPClient1RequestError(const QString &hata);
    QNetworkReply *iste(const QUrl &adres);
    void imzaIste();
    void imzaGeldi();
    void kurulumIste();
    void basliklarGeldi();
    void veriGeldi();
    void bitti();
    // Stops the running request without its finished handler and reports the error.
    void kes(const QString &hata);
    bool imzaTutuyor();

    QUrl m_adres;
    QNetworkAccessManager *NetHTTPClient1 = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_dosya; // the download, beside the setup under a temporary name
    QByteArray m_anahtar;                    // raw public key; empty: no check
    QByteArray m_imza;
    qint64 m_okunan = 0;
    bool m_bitti = false;
};
