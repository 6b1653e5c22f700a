#pragma once
// The login steps of the program: the update download and the request form of the content, and
// the customer selection of the representatives.

#include "content/girisadimlari.h"

class TGirisAdimlari : public TIcerikGirisAdimlari {
public:
    bool CariSecimiGoster(QWidget *sahip, TSQLConnection &bag, TSonucBilgisi &bilgi) override;
};
