#pragma once
// The tab "Sanal Pos": the account's balance from the server, then the distributor's card
// payment page for this account, in the embedded browser or in Chrome.

#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"

#include <QUrl>
#include <QWidget>

#include <functional>

struct TSanalPosBaglam {
    TSanalPosBaglam(TSQLConnection &c, TSonucBilgisi &s) : bagc(c), sbilgi(s) {}
    TSQLConnection &bagc;
    TSonucBilgisi &sbilgi;
    // Makes the stock list the active page (when the page cannot be offered).
    std::function<void()> stokListesineDon;
};

class TSanalPosSayfasi : public QWidget {
    Q_OBJECT
public:
    TSanalPosSayfasi(TSanalPosBaglam baglam, QWidget *parent = nullptr);

    // The tab was shown: builds and opens the payment page.
    void ssShow();
    // The account's balance text from CariDurumVer; empty on any failure.
    QString CariDurumAl();

    // The embedded browser (a QWebEngineView; a label in builds without the web engine).
    QWidget *sitem = nullptr;
    // The address last opened, embedded or in Chrome.
    QUrl adres() const { return m_adres; }

private:
    TSanalPosBaglam b;
    QUrl m_adres;
};

// The payment page of the web site for an account: "tarvokart.html?carino=…&sube=MERKEZ&firmasi=…
// &bakiye=…", every value percent-encoded (UTF-8) so that the page receives exactly the texts.
QUrl SanalPosAdresi(const QString &webAdresi, int carino, const QString &cariAdi, const QString &bakiye);
