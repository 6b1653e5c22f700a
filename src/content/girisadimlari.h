#pragma once
// The login steps that the content subsystem provides: the update download and the request
// form. The main window derives from this (or delegates to it) and adds the customer selection.

#include "session/girisyardimcisi.h"

class TIcerikGirisAdimlari : public TGirisYardimcisi {
public:
    // Shows the download dialog modally with the server's version (the program ends inside it).
    void GuncellemeIndir(QWidget *sahip, TSQLConnection &bag, int surum) override;
    // Shows the request form for this computer modally.
    void IstekFormuAc(QWidget *sahip, const QString &bilgisayarId) override;
};
