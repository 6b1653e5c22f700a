#pragma once
// What announcements and opening advertisements carry: pictures as hexadecimal text and a
// command that leads the user to campaign stock, new stock or a stock search.

#include "remote/records/mobilstokunit.h" // HexCoz

#include <QString>

enum class IcerikKomutu {
    Yok,      // blank: nothing to do
    Kampanya, // "#KAMPANYA#": the campaign-stock tab
    Yeni,     // "#YENİ#": the new-stock tab
    Arama,    // any other text: a stock search for the text as it is
};

// The command of a stored value. Only the decision whether there is one trims; the comparison
// is exact on the value as stored.
IcerikKomutu KomutTuru(const QString &arama);
