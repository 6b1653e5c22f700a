#pragma once
// The ways into the representatives' windows, for the login and the main window.

class QWidget;
class TSonucBilgisi;
class TSQLConnection;

namespace satis {

// The customer selection over `bag` for the session record `bilgi`: the counts are read, the
// dialog is shown. True when a customer was chosen; it is then in `bilgi` (CARINO, carikod,
// CariAdi). "Vazgeç" ends the program.
bool CariSecimiGoster(QWidget *sahip, TSQLConnection &bag, TSonucBilgisi &bilgi);

// "Raporlar": the sales reports over a clone of `bagc`.
void RaporlariGoster(QWidget *sahip, const TSQLConnection &bagc, const TSonucBilgisi &sbilgi);

} // namespace satis
