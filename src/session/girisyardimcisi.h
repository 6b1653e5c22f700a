#pragma once
// The steps of the login that belong to higher layers: the main window provides them, so that
// the login dialog stays below the subsystems.

#include <QString>

class QWidget;
class TSonucBilgisi;
class TSQLConnection;

class TGirisYardimcisi {
public:
    virtual ~TGirisYardimcisi() = default;

    // A representative chooses the customer account he works for; true when the choice closed
    // with OK (the chosen customer is then in `bilgi`). False ends the program.
    virtual bool CariSecimiGoster(QWidget *sahip, TSQLConnection &bag, TSonucBilgisi &bilgi) = 0;
    // The download of the version the server expects; the program ends inside it.
    virtual void GuncellemeIndir(QWidget *sahip, TSQLConnection &bag, int surum) = 0;
    // The web request form for an unregistered computer.
    virtual void IstekFormuAc(QWidget *sahip, const QString &bilgisayarId) = 0;
};
