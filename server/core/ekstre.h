#pragma once
// The account's statement: its movements, the invoices and collections behind them, card
// payment receipts, the balance and what is overdue.

#include "store.h"

#include <QDate>

#include <vector>

namespace server::ekstre {

// CariEkstreVer: movements by date with the running balance.
ResultTable hareketler(Store &store, int carino);
// FaturaGetir: the lines of one invoice of the account.
ResultTable fatura(Store &store, int carino, int idno);
// FaturaAltGetir: the invoice's totals; no row for an unknown movement.
ResultTable faturaAlti(Store &store, int idno);
// Tahsilat: the lines of one collection.
ResultTable tahsilat(Store &store, int idno);
// SanalposSiranoVer: the first card payment of a collection, 0 when none.
int sanalposSirano(Store &store, int idno);
// SAnalPosPdfVer: the receipt of a card payment as a PDF, empty when unknown.
QByteArray sanalposMakbuzu(Store &store, int sirano, qint64 &boy);

// CariDurumVer: the balance as money text, empty for an unknown account.
QString bakiyeYazisi(Store &store, int carino);
// CariVadeGunGecmismiBul: the warning about debts past their due date on bugun, empty when
// there are none.
QString vadesiGecmis(Store &store, QDate bugun, int carino);

// A debit still open after the credits, with its due date.
struct AcikBorc {
    QDate vade;
    double kalan;
};
// The account's open debits: the credits settle the oldest debits first. Only the movements up
// to gun count (all when gun is invalid).
std::vector<AcikBorc> acikBorclar(Store &store, int carino, QDate gun = {});

} // namespace server::ekstre
