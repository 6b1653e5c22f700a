#pragma once
// The server's database: a SQLite file by default, PostgreSQL when given a connection string.
// A pool of connections leased for a remote call, otherwise one connection per thread; schema
// migrations, parameterised statements, transactions.

#include "resulttable.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace server {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DatabaseTarget {
    bool postgres = false;
    QString path;         // SQLite file
    QString host;         // PostgreSQL
    int port = -1;
    QString database;
    QString user;
    QString password;
    QString options;      // driver connect options, "k=v;k=v"
};

// The password of a PostgreSQL connection from a file: its first line. The file must not be open
// to group or others; throws StoreError otherwise or when it cannot be read.
QString parolaDosyasi(const QString &yol);

// "postgresql://user:pass@host:port/db?k=v" or a libpq keyword string ("host=... dbname=...")
// selects PostgreSQL; anything else is a SQLite file path ("sqlite:" prefix allowed).
DatabaseTarget parseLocation(const QString &location);

class Store {
public:
    // password: for PostgreSQL when the location has none (else libpq's own PGPASSWORD/PGPASSFILE).
    explicit Store(const QString &location, const QString &password = {});
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    bool isPostgres() const { return m_target.postgres; }
    // Location for logs, without the password.
    QString describe() const;

    // The connection leased by the calling thread; without a lease the thread's own connection,
    // opened on first use.
    QSqlDatabase db();

    // Holds one connection of the pool for the calling thread while it lives: db() of this thread
    // gives it. Waits while all are in use, at most the pool's waiting time, then throws
    // StoreError. A lease inside a lease of the same thread shares the outer one.
    class Kira {
    public:
        explicit Kira(Store &store);
        ~Kira();
        Kira(const Kira &) = delete;
        Kira &operator=(const Kira &) = delete;

    private:
        Store *m_store = nullptr; // null when an outer lease holds the connection
        int m_istisnalar = 0;
    };
    // At most boyut connections of the pool are open at once (16); a lease waits beklemeMs (10 s).
    void havuzuAyarla(int boyut, int beklemeMs);
    int havuzBoyutu() const;
    // Connections of the pool open now, and how many of them are leased.
    int havuzdakiBaglantilar() const;
    int kiradakiBaglantilar() const;

    // What the opening changed or found about the SQLite file's permissions, for the log.
    QStringList izinNotlari() const { return m_izinNotlari; }

    // Brings the schema to the newest version; each migration runs in its own transaction.
    void migrate();
    int schemaVersion();
    static int latestSchemaVersion();

    // After a failed statement: checks the calling thread's connection and closes it when the
    // database is gone (a restarted server), so that the next call opens a new one.
    void baglantiyiYokla();

    // Runs fn inside one transaction: committed when fn returns, rolled back when it throws.
    void transaction(const std::function<void(QSqlDatabase &)> &fn);

    // True when no stock and no users exist (a fresh database).
    bool isEmpty();

    QString setting(const QString &key, const QString &fallback = {});
    void setSetting(const QString &key, const QString &value);
    QByteArray content(const QString &key);
    void setContent(const QString &key, const QByteArray &data); // empty data removes it

private:
    struct Havuz;
    QString connectionName() const;
    void openConnection(QSqlDatabase &db);
    void sahibiDenetle() const;
    void dosyaIzinleriniDaralt();

    DatabaseTarget m_target;
    quint64 m_id;
    std::unique_ptr<Havuz> m_havuz;
    QStringList m_izinNotlari;
    static std::atomic<quint64> s_nextId;
};

// The value to bind for v: empty text for a null string.
QVariant baglanacak(const QVariant &v);
// Prepares, binds positional parameters and executes; throws StoreError with the driver's text.
QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &params = {});
// First column of the first row, or fallback when there is no row.
QVariant scalar(QSqlDatabase &db, const QString &sql, const QVariantList &params = {},
                const QVariant &fallback = {});
// Runs an INSERT ... RETURNING <id> and gives the id.
int insertReturningId(QSqlDatabase &db, const QString &sql, const QVariantList &params);

// The rows of a query in t: column i of the query fills column i of the table, coerced to
// the column's kind.
ResultTable sorguTablosu(QSqlDatabase &db, ResultTable t, const QString &sql, const QVariantList &params = {});
// Fills one new row of t from the query's current row.
using SatirDoldur = std::function<void(ResultTable &t, int row, const QSqlQuery &q)>;
// The rows of a query in t, each filled by doldur: for rows that are computed, not copied.
ResultTable sorguTablosu(QSqlDatabase &db, ResultTable t, const QString &sql, const QVariantList &params,
                         const SatirDoldur &doldur);

} // namespace server
