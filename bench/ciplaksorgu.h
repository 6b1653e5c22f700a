#pragma once
// The bare search query of the benchmarks: the search's condition on the indexed search key,
// its row limit and the columns it reads, nothing else (no ranking, no pricing, no packet).

#include "core/store.h"
#include "core/turkish.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace bench {

// Runs the bare query for the typed text and reads every value; the number of rows.
inline int ciplakArama(QSqlDatabase &d, const QString &yazi, int sinir = 500)
{
    QStringList parts;
    QVariantList params;
    for (const QString &w : server::aramaKelimeleri(yazi)) {
        parts << QStringLiteral("arama LIKE ? ESCAPE '\\'");
        params << QString(u'%' + server::likeKacis(w) + u'%');
    }
    params << sinir;
    const QString sql = QStringLiteral("SELECT stokno, kod, adi, marka, model, finishkod, birim, oem1, oem2, oem3, oem4,"
                                       " oemno, ureticikodu, digeradi, anagrup, ozelkod, dpkod, pkod, barkodno, durum,"
                                       " yeni, kdv, fiyat1, fiyat2, kampfiyat, kalan, verilensiparis FROM stoklar"
                                       " WHERE stokno IN (SELECT stokno FROM stoklar WHERE %1)"
                                       " ORDER BY kod, stokno LIMIT ?")
                            .arg(parts.join(QLatin1String(" AND ")));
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
