#pragma once
// The backup of a live SQLite database: a consistent copy taken while the server runs.

#include <QString>

namespace server::yedek {

// Copies the SQLite database at kaynak into hedef as one consistent snapshot (what was committed
// when the copy began), while other connections go on writing. The copy is written to a
// temporary file beside hedef (mode 0600), checked whole, and renamed to hedef. An existing
// hedef is refused unless ustuneYaz. Throws StoreError with the reason; nothing is left behind
// on failure.
void al(const QString &kaynak, const QString &hedef, bool ustuneYaz);

} // namespace server::yedek
