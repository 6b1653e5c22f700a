#pragma once
// The demo catalogue, and the tools every step of the demo seeding uses: dice that give the
// same sequence on every platform, and statements prepared once.

#include "store.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <vector>

namespace server::demo {

// splitmix64: the same sequence on every platform and compiler.
class Zar {
public:
    explicit Zar(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int aralik(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); } // inclusive
    double oran() { return double(next() >> 11) / double(1ull << 53); }
    bool olasilik(double p) { return oran() < p; }
    template <class T>
    const T &sec(const std::vector<T> &v) { return v[size_t(aralik(0, int(v.size()) - 1))]; }

private:
    quint64 m_state;
};

// A statement prepared once and executed with new values.
class Hazir {
public:
    Hazir(QSqlDatabase &d, const QString &sql) : m_q(d)
    {
        if (!m_q.prepare(sql))
            throw StoreError("cannot prepare: " + m_q.lastError().text().toStdString());
    }
    QSqlQuery &calistir(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, baglanacak(values[i]));
        if (!m_q.exec())
            throw StoreError("demo insert failed: " + m_q.lastError().text().toStdString());
        return m_q;
    }
    int id(const QVariantList &values)
    {
        QSqlQuery &q = calistir(values);
        if (!q.next())
            throw StoreError("insert returned no id");
        const int v = q.value(0).toInt();
        q.finish();
        return v;
    }

private:
    QSqlQuery m_q;
};

// The brands of the demo catalogue.
const std::vector<QString> &markalar();

// Prices end in whole or half liras.
double fiyatYuvarla(double v);
// A stored date-time: the day at saniye seconds after midnight.
QString tarihYazi(const QDate &d, int saniye);

// parcaSayisi parts of 25 kinds in the brands, with codes, OEM numbers, barcodes, prices, stock,
// campaigns and, with resimler, pictures; their numbers are appended to stoklar.
void katalog(QSqlDatabase &d, Zar &z, int parcaSayisi, bool resimler, std::vector<int> &stoklar);

} // namespace server::demo
