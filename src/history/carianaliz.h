#pragma once
// The figures of "Cari Analiz", computed from the account statement's movements (no widgets, no
// calls): the balance as of a date, the ageing of the open debit by due date, the monthly
// purchases and payments of the last twelve months and the running balance for the chart.
//
// How movements count:
// - Every movement counts in the balance, the chart and the ageing, whatever its type.
// - Credits (collections, returns, anything on the credit side) settle the oldest debits first.
//   What stays open is the most recent debits: invoices, the carried-over balance ("Devir"), a
//   payment back to the customer ("Tediye") alike. An invoice is due its due days after its
//   date; every other debit is due on its date.
// - The monthly table has invoices and payments only: purchases are the invoices' debits less
//   their credits (returns), payments the collections' credits less the payments back
//   ("Tahsilat"/"Tediye", by the statement's own type rule); the net is purchases less payments.
//   The carried-over balance and movements of other types are in the balance, not in the table.

#include <QDate>
#include <QString>

#include <array>
#include <map>
#include <vector>

namespace data {
class ClientDataSet;
}

namespace analiz {

struct Hareket {
    QDate tarih;
    QString turadi;
    QString evrak;
    double borc = 0;
    double alacak = 0;
    int idno = 0;
};

// The movements of a statement dataset (TARIH, TURADI, EVRAK, BORC, ALACAK, IDNO) in its order.
// A row without a date takes the date of the row before it (the first dated row's when none is
// before it), so that every amount counts; a statement without any date gives none, as does an
// inactive dataset.
std::vector<Hareket> HareketleriOku(const data::ClientDataSet &ekstre);

// The statement's side text: "B" for a debit balance, "A" for a credit one, " " at 0.
QString BakiyeTarafi(double bakiye);

// The sum of BORC − ALACAK of the movements dated on or before `tarih`.
double BakiyeHesapla(const std::vector<Hareket> &hareketler, const QDate &tarih);

// A debit movement, or the part of it that the credits up to the date have not settled.
struct AcikKalem {
    int sira = 0; // index in the movements
    QDate tarih;
    double tutar = 0; // open part
    bool fatura = false;
    int idno = 0;
};

// The open parts as of `tarih`, oldest first: the credits up to then settle the debits up to then
// oldest first. Empty when nothing is open (balance 0 or in credit).
std::vector<AcikKalem> AcikKalemler(const std::vector<Hareket> &hareketler, const QDate &tarih);

// The invoices among the open parts whose due days are not in `vadeler` yet (IDNO, each once).
std::vector<int> EksikVadeler(const std::vector<AcikKalem> &acik, const std::map<int, int> &vadeler);

enum Dilim { VadesiGelmemis = 0, Gun0_30, Gun31_60, Gun61_90, Gun90Ustu, DilimSayisi };
// "Vadesi gelmemiş", "0–30", "31–60", "61–90", "90+".
QString DilimAdi(int dilim);
// The bucket of a part `gecikme` days past its due date (negative: not yet due).
Dilim DilimBul(int gecikme);

struct Yaslandirma {
    double bakiye = 0; // as of the date
    std::array<double, DilimSayisi> dilimler{};
    double acik = 0; // the sum of the buckets
    // Due days by IDNO used; invoices missing from the map were taken as due on their date.
    int eksikVade = 0;
};

// The ageing as of `tarih`; `vadeler` gives an invoice's due days by its IDNO. The buckets stay
// 0 when the balance is not a debit.
Yaslandirma Yaslandir(const std::vector<Hareket> &hareketler, const QDate &tarih,
                      const std::map<int, int> &vadeler);

struct AylikSatir {
    QDate ay; // the first day of the month
    double alis = 0;
    double odeme = 0;
    double net() const { return alis - odeme; }
};

// Twelve months ending with the month of `tarih`, oldest first; movements after `tarih` are out.
std::vector<AylikSatir> AylikOzet(const std::vector<Hareket> &hareketler, const QDate &tarih);

struct BakiyeNoktasi {
    QDate tarih;
    double bakiye = 0;
};

// The running balance from `bas` to `son`: the balance before `bas` at `bas`, then the balance at
// the end of each day with movements, then the balance at `son`. Movements are taken in date
// order whatever the statement's order.
std::vector<BakiyeNoktasi> BakiyeSerisi(const std::vector<Hareket> &hareketler, const QDate &bas, const QDate &son);

} // namespace analiz
