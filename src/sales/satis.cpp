/*
 * Opens the representatives' two modal windows: the customer selection, whose button counts are
 * read from the server before it is shown, and the reports window, which gets its own clone of the
 * connection and the session record.
 */
#include "satis.h"

#include "traporform.h"
#include "tseccari.h"

#include "platform/services/services.h"
#include "remote/baglanti.h"
#include "session/ortak.h"

namespace satis {

bool CariSecimiGoster(QWidget *sahip, TSQLConnection &bag, TSonucBilgisi &bilgi)
{
    Tseccari dlg(sahip);
    dlg.bag = &bag;
    dlg.bilgim = &bilgi;
    HataGostererek([&dlg] {
        dlg.SepetSayisiYaz();
        dlg.TusSonuclari();
    });
    // In the shown code only CariSec accepts the dialog, after writing the customer into bilgi.
    return services::current().execModal(dlg) == QDialog::Accepted;
}

void RaporlariGoster(QWidget *sahip, const TSQLConnection &bagc, const TSonucBilgisi &sbilgi)
{
    Traporform form(sahip);
    form.bag = bagc.Clone();
    form.sbilgi = &sbilgi;
    form.setWindowState(Qt::WindowMaximized);
    services::current().execModal(form);
}

} // namespace satis
