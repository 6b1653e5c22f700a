/*
 * Passes the representatives' customer selection on to satis::CariSecimiGoster and returns its
 * result.
 */
#include "tgirisadimlari.h"

#include "sales/satis.h"

bool TGirisAdimlari::CariSecimiGoster(QWidget *sahip, TSQLConnection &bag, TSonucBilgisi &bilgi)
{
    return satis::CariSecimiGoster(sahip, bag, bilgi);
}
