/*
 * Default customer-choice step: it shows an error saying representative customer selection is
 * unavailable and returns false, which ends the program.
 */
#include "girisyardimcisi.h"

#include "ortak.h"

const QString kCariSecimiYok = QStringLiteral(
    "Temsilci girişi için müşteri seçimi bu sürümde bulunmamaktadır.\nProgram kapatılacak.");

bool TGirisYardimcisi::CariSecimiGoster(QWidget *sahip, TSQLConnection &, TSonucBilgisi &)
{
    return varsayilanCariSecimi(sahip);
}

bool TGirisYardimcisi::varsayilanCariSecimi(QWidget *)
{
    MesajGoster(kCariSecimiYok, mtError, {mbOK}, mbOK);
    return false;
}
