#pragma once
// What the client shows around the catalogue, and what it sends: tab counters, the news line,
// banners, opening advertisements and announcements, the account card, and requests and mails
// for the outbox.

#include "store.h"

#include "remote/records/baglantiu.h"
#include "remote/records/mobilstokunit.h"

#include <QStringList>

#include <optional>

namespace server::icerik {

// BalonGetir: cart lines, new parts, campaigns, announcements and open order quantity.
ResultTable balonlar(Store &store, const TSonucBilgisi &oturum);
// KayanYaziGetir.
QString kayanYazi(Store &store);
// BannerResimVer, 2 and 3: banner n (1-3).
QByteArray banner(Store &store, int n, qint64 &size);
// AcilisReklamAdet.
int reklamSayisi(Store &store);
// AcilisREklamVer: the advertisement at position sira, none past the last.
std::optional<TAcilisEkran> reklam(Store &store, int sira);
// AcilisEkranlarVer2: the announcements.
TAcilisEkranlariki duyurular(Store &store);
// MobilCariBilgisiGetir: the account card of the user registered for the computer, else of
// account sirano; never with the user's password (SIFRE is empty).
TMobilCariBilgisi cariKarti(Store &store, int sirano, const QString &idsi);

// The fields of a request or mail, in their wire order: idsi, baslik, firmaadi, adres1,
// adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, sifre, mail, kargoambar.
// MailGonserCari: an account request into the outbox; its sifre (the new password asked for)
// is kept until the request is delivered.
int hesapIstegi(Store &store, const QStringList &alanlar);
// MailGonserCariNormal: a mail with its text (konu, comma text) into the outbox, without sifre.
int mailGonder(Store &store, const QStringList &alanlar, const QString &konu);

} // namespace server::icerik
