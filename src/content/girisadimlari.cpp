/*
 * The content subsystem's two login steps: the modal download dialog and the request form.
 */
#include "girisadimlari.h"

#include "tdosyaindir.h"
#include "tformistekyeni.h"

#include "platform/services/services.h"

void TIcerikGirisAdimlari::GuncellemeIndir(QWidget *sahip, TSQLConnection &bag, int surum)
{
    Tdosyaindir dosyaindir(sahip, surum);
    dosyaindir.bag = &bag;
    services::current().execModal(dosyaindir);
}

// The :: prefix calls the global IstekFormuAc, not this member again.
void TIcerikGirisAdimlari::IstekFormuAc(QWidget *sahip, const QString &bilgisayarId)
{
    ::IstekFormuAc(sahip, bilgisayarId);
}
