#pragma once
// The machine's identity as the server sees it, the program's per-user folders and small
// shared helpers. Identity functions never fail: they give empty text instead.

#include <QString>
#include <QStringList>

// Computer name; empty when longer than 15 characters (the old 16-byte buffer) or unreadable.
QString BilgisayarAdiVer();
// Name of the user running the program; the same 15-character rule.
QString KullaniciAdiVer();
// First IPv4 address of the host name; "127.0.0.1" when it cannot be resolved.
QString IcIpVer();
// Address of the first adapter whose address is not all zeros, as 00-1A-2B-3C-4D-5E. An
// adapter without a readable address ends the search with empty text.
QString MacAdresiVer();
// Serial number of the first physical disk in upper case; throws when it cannot be read.
QString DiskSeriNoVer();
// The computer ID: disk serial, else the MAC address, without any blank; never throws.
QString BilgisayarIDVer();

// Per-user configuration folder + "/kolvex" (created, one level); "/kolvex" when the system
// gives no configuration folder.
QString AyarKlasoru();
// The user's documents folder.
QString BelgelerKlasoru();
// The per-user local data folder.
QString YerelVeriKlasoru();

// Percent-escapes a whole address for navigation; scheme, host and "/", "?", "&", "=" stay.
QString UrlKodla(const QString &url);
// The Chrome or Chromium program of this system: the first candidate that exists, else empty.
QString ChromeYoluVer();
QStringList chromeCandidates();
// Stands for the version of the system's embedded browser: the major version of the web
// engine the program embeds, 0 when it has none. The program registers it at start-up.
int IEVersiyonVer();
void setEmbeddedBrowserVersion(int major);
