#pragma once
// The bare search query of the benchmarks: the search's own condition on the indexed search key,
// its row limit and the columns it reads, nothing else (no ranking, no pricing, no packet).

#include "core/store.h"
#include "core/turkish.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace bench {

// The query for the typed text; its parameters go to `params`.
inline QString ciplakAramaSorgusu(const QString &yazi, QVariantList &params, int sinir = 500)
{
    const QString kosul = server::aramaKosulu(QStringLiteral("arama"), yazi, params);
    params << sinir;
    return QStringLiteral("SELECT stokno, kod, adi, marka, model, finishkod, birim, oem1, oem2, oem3, oem4,"
                          " oemno, ureticikodu, digeradi, anagrup, ozelkod, dpkod, pkod, barkodno, durum,"
                          " yeni, kdv, fiyat1, fiyat2, kampfiyat, kalan, verilensiparis FROM stoklar"
                          " WHERE stokno IN (SELECT stokno FROM stoklar WHERE %1)"
                          " ORDER BY kod, stokno LIMIT ?")
        .arg(kosul);
}

// Runs it and reads every value; the number of rows.
inline int ciplakArama(QSqlDatabase &d, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = server::run(d, sql, params);
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < 27; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

} // namespace bench
