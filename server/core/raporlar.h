#pragma once
// The reports: the PDF reports behind RaporGetir, one function each, and the two report tables.

#include "erisim.h"
#include "pdfbelge.h"
#include "store.h"

#include "remote/records/baglantiu.h"

#include <QDate>

#include <optional>

namespace server::raporlar {

// RaporGetir: report raporno as a PDF for the user idno; tarih1 defaults to bugun, tarih2 to
// tarih1. Empty, with size 0, for an unknown number or an account the user may not see.
QByteArray raporGetir(Store &store, QDate bugun, int raporno, int idno, int carino, const QString &saticiadi,
                      QDate tarih1, QDate tarih2, qint64 &size);

// Report 6 with an account: its movements up to gun with the balance, and its open order
// balances. None for an unknown account or one the user may not see.
std::optional<PdfBelge> cariOzeti(Store &store, const erisim::Kullanici &u, int carino, QDate gun);
// Report 6 without an account: what the user's accounts owe on gun, aged by due date. For one
// representative, found by his or his user's name, or for all with ".".
PdfBelge alacakVadeleri(Store &store, const erisim::Kullanici &u, const QString &saticiadi, QDate gun);
// Report 7: the account's sales, returns, collections and payments per month of the period.
std::optional<PdfBelge> alisSatis(Store &store, const erisim::Kullanici &u, int carino, const QString &saticiadi,
                                  QDate tarih1, QDate tarih2);

// RaporAlinanSiparisler: the orders of the user's accounts placed in the period.
ResultTable alinanSiparisler(Store &store, const TSonucBilgisi &oturum, QDate tarih1, QDate tarih2);
// RaporEnCokSatilanStoklar: the parts invoiced to the user's accounts in the period, most first.
ResultTable enCokSatilanlar(Store &store, const TSonucBilgisi &oturum, QDate tarih1, QDate tarih2);

} // namespace server::raporlar
