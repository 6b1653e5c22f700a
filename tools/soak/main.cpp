// kolvex-soak: many clients doing a day's work against kolvex-server while it is killed and
// restarted, then a check that nothing acknowledged was lost or doubled. See docs/soak.md.
//
//   kolvex-soak [--minutes N | --seconds N] [--clients N] [--db sqlite|postgresql] [--pg URL]
//               [--server PATH] [--kill-every MIN-MAX] [--seed N]
//   kolvex-soak --target HOST:PORT --db-url URL [--server-pids PID,...] [--minutes N | --seconds N] ...

#include "denetim.h"
#include "hazirlik.h"
#include "istemci.h"
#include "surec.h"

#include "core/store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <thread>

using namespace soak;

namespace {

// Progress goes to stderr with the [soak] prefix, so stdout carries only the summary lines printed
// at the end; the flush makes each line appear at once.
void ilerleme(const QString &s)
{
    std::fprintf(stderr, "[soak] %s\n", s.toUtf8().constData());
    std::fflush(stderr);
}

// Milliseconds since Saat's epoch, the form in which the time of the last death is stored in
// o.sonOlumMs for the clients.
long long ms(Saat::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The loopback address client i calls from: 127.0.0.2 to 127.0.0.251, then 127.0.1.2 … (all of
// 127/8 is loopback).
QString yerelAdres(int i) { return QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 2); }

// Settings from the command line, with their defaults: a 120 s run, 200 clients, SQLite, a kill
// every 20 to 40 s, seed 1 and 100 to 400 ms of thinking between a user's actions.
struct Ayarlar {
    int saniye = 120;
    int istemciler = 200;
    bool postgres = false;
    QString pg;
    QString sunucu;
    // Bounds in seconds for the random wait between kills; both ends are included.
    int oldurmeEnAz = 20, oldurmeEnCok = 40;
    unsigned tohum = 1;
    // Bounds in milliseconds, handed to the clients through Ortam.
    int dusunmeEnAz = 100, dusunmeEnCok = 400;
    // external mode
    QString hedef;
    // Database URL of the external server, opened here for preparing users and for the final
    // check.
    QString dbUrl;
    // Processes whose memory is measured in external mode; it may be empty, in which case nothing
    // is measured.
    std::vector<pid_t> sunucuPidleri;
};

// Reads "MIN-MAX" or a single number N, which means N-N. For example, "20-40" gives 20 and 40, and
// "30" gives 30 and 30. "40-20", "0-5" and "-5" (its empty first part is no number) give false. a
// and b may be written even when false is returned, so callers stop at once on false.
bool aralik(const QString &s, int &a, int &b)
{
    const QStringList p = s.split(u'-');
    bool ok1 = false, ok2 = false;
    if (p.size() == 1) {
        a = b = p[0].toInt(&ok1);
        return ok1 && a > 0;
    }
    if (p.size() != 2)
        return false;
    a = p[0].toInt(&ok1);
    b = p[1].toInt(&ok2);
    return ok1 && ok2 && a > 0 && b >= a;
}

// Memory of one server life: after the warm-up and at its end.
struct Hayat {
    // RssAnon in KiB taken once, when the life is 10 s old; -1 until then.
    long isinmis = -1;
    // The latest RssAnon sample of this life, updated on every tick after the warm-up.
    long son = -1;
    Saat::time_point isinmaAni, sonAni;
    // Measured when it ran at least 5 s after its warm-up.
    bool olculdu() const { return isinmis > 0 && son > 0 && sonAni - isinmaAni >= std::chrono::seconds(5); }
    // Growth factor since the warm-up. For example, 25000 KiB growing to 30000 KiB gives 1.2; it
    // is 0 while the life has no warm-up sample.
    double oran() const { return isinmis > 0 ? double(son) / double(isinmis) : 0; }
};

// Rounds KiB to the nearest MiB: 1535 gives 1 and 1536 gives 2.
QString mb(long kb) { return QString::number((kb + 512) / 1024); }

// A life's growth after its warm-up is a leak when it is more than a fifth and more than 8 MB:
// a short run's small server fills its threads' allocator arenas by a few MB (26 -> 32 MB seen
// in the test command's 60-s run on PostgreSQL), which is not a fifth of a larger one.
bool bellekBuyumesiOlagan(long isinmisKb, long sonKb)
{
    // Worked in KiB: 26624 to 32768 is above 1.2 × 26624 = 31948.8, but it grew only 6144 ≤ 8192,
    // so it is normal. 102400 to 133120 fails both tests and counts as a leak.
    return double(sonKb) <= 1.2 * double(isinmisKb) || sonKb - isinmisKb <= 8 * 1024;
}

} // namespace

// Parses options, prepares a database (a new PostgreSQL database or a SQLite file, seeded by the
// server's --demo mode) unless external, makes one user per client, starts the server, runs one
// thread per client while killing and restarting the server, waits for the clients, checks the
// database and prints one summary line. Exit code 2 is a usage or setup error, 1 is a failed soak
// and 0 is a passed one.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kolvex-soak"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Drives kolvex-server with many clients while killing it, then checks "
                                               "the database."));
    p.addHelpOption();
    const QCommandLineOption minutesOpt(QStringLiteral("minutes"), QStringLiteral("Length of the run (2)."), QStringLiteral("N"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Length of the run in seconds."), QStringLiteral("N"));
    const QCommandLineOption clientsOpt(QStringLiteral("clients"), QStringLiteral("Clients (200)."), QStringLiteral("N"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("sqlite (default) or postgresql."), QStringLiteral("KIND"));
    const QCommandLineOption pgOpt(QStringLiteral("pg"), QStringLiteral("PostgreSQL cluster (default: KOLVEX_TEST_PG)."), QStringLiteral("URL"));
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("The kolvex-server program."), QStringLiteral("PATH"));
    const QCommandLineOption killOpt(QStringLiteral("kill-every"), QStringLiteral("Seconds between kills (20-40)."), QStringLiteral("MIN-MAX"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed of the dice (1)."), QStringLiteral("N"));
    const QCommandLineOption thinkOpt(QStringLiteral("think"), QStringLiteral("Milliseconds between a user's actions (100-400)."), QStringLiteral("MIN-MAX"));
    const QCommandLineOption targetOpt(QStringLiteral("target"), QStringLiteral("External mode: the server to drive."), QStringLiteral("HOST:PORT"));
    const QCommandLineOption dbUrlOpt(QStringLiteral("db-url"), QStringLiteral("External mode: its database."), QStringLiteral("URL"));
    const QCommandLineOption pidsOpt(QStringLiteral("server-pids"), QStringLiteral("External mode: server processes to measure."), QStringLiteral("PID,..."));
    p.addOptions({minutesOpt, secondsOpt, clientsOpt, dbOpt, pgOpt, serverOpt, killOpt, seedOpt, thinkOpt, targetOpt,
                  dbUrlOpt, pidsOpt});
    // QCommandLineParser::process handles --help and bad options itself and ends the program
    // there.
    p.process(app);

    // Setup and usage errors return 2, so they are told apart from a soak that ran and failed (1).
    auto hata = [](const QString &s) {
        std::fprintf(stderr, "kolvex-soak: %s\n", s.toUtf8().constData());
        return 2;
    };
    Ayarlar a;
    bool ok = true;
    // When both are given, --seconds is read after --minutes and wins. A bad --minutes leaves ok
    // false, which skips --seconds and is rejected below.
    if (p.isSet(minutesOpt))
        a.saniye = p.value(minutesOpt).toInt(&ok) * 60;
    if (ok && p.isSet(secondsOpt))
        a.saniye = p.value(secondsOpt).toInt(&ok);
    if (!ok || a.saniye <= 0 || a.saniye > 24 * 3600)
        return hata(QStringLiteral("--minutes/--seconds take a length above 0"));
    // ok is true here, because every failure above has already returned.
    if (p.isSet(clientsOpt))
        a.istemciler = p.value(clientsOpt).toInt(&ok);
    if (!ok || a.istemciler <= 0 || a.istemciler > 5000)
        return hata(QStringLiteral("--clients takes 1 to 5000"));
    // An empty --db value means SQLite.
    const QString tur = p.value(dbOpt).isEmpty() ? QStringLiteral("sqlite") : p.value(dbOpt);
    if (tur != QLatin1String("sqlite") && tur != QLatin1String("postgresql"))
        return hata(QStringLiteral("--db is sqlite or postgresql"));
    a.postgres = tur == QLatin1String("postgresql");
    // The cluster URL is only needed in own mode with PostgreSQL; the check below enforces that.
    a.pg = p.isSet(pgOpt) ? p.value(pgOpt) : qEnvironmentVariable("KOLVEX_TEST_PG");
    if (p.isSet(killOpt) && !aralik(p.value(killOpt), a.oldurmeEnAz, a.oldurmeEnCok))
        return hata(QStringLiteral("--kill-every takes MIN-MAX seconds"));
    if (p.isSet(thinkOpt) && !aralik(p.value(thinkOpt), a.dusunmeEnAz, a.dusunmeEnCok))
        return hata(QStringLiteral("--think takes MIN-MAX milliseconds"));
    // ok is still true here, so it only reflects --seed.
    if (p.isSet(seedOpt))
        a.tohum = p.value(seedOpt).toUInt(&ok);
    if (!ok)
        return hata(QStringLiteral("--seed takes a number"));
    a.hedef = p.value(targetOpt);
    a.dbUrl = p.value(dbUrlOpt);
    // External mode is chosen by --target alone; there is then no server to start or kill.
    const bool harici = !a.hedef.isEmpty();
    if (harici && a.dbUrl.isEmpty())
        return hata(QStringLiteral("--target needs --db-url"));
    // SkipEmptyParts lets "1,,2" through as 1 and 2, and an absent option gives an empty list.
    for (const QString &s : p.value(pidsOpt).split(u',', Qt::SkipEmptyParts)) {
        const int pid = s.toInt(&ok);
        if (!ok || pid <= 0)
            return hata(QStringLiteral("--server-pids takes process numbers"));
        a.sunucuPidleri.push_back(pid);
    }
    // In external mode the database comes from --db-url, so --pg is not needed.
    if (!harici && a.postgres && a.pg.isEmpty())
        return hata(QStringLiteral("--db postgresql needs --pg URL or KOLVEX_TEST_PG"));
    a.sunucu = p.value(serverOpt);
    if (!harici && a.sunucu.isEmpty()) {
        // The server built next to this tool is looked for two folders up, under server/app; when
        // that file is not executable, the bare name is passed on to the spawn.
        const QString yanimda = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../server/app/kolvex-server"));
        a.sunucu = QFileInfo(yanimda).isExecutable() ? QFileInfo(yanimda).canonicalFilePath() : QStringLiteral("kolvex-server");
    }

    // The run's tag: in account codes, user names, computer IDs and order notes.
    const QString etiket =
        QString::number(QDateTime::currentSecsSinceEpoch() % 100000) + QString::number(QCoreApplication::applicationPid() % 1000);
    // The folder holds the log and the SQLite file and is removed at exit unless
    // setAutoRemove(false) is called, which every failure path below does so the log can be read.
    QTemporaryDir klasor(QDir::temp().filePath(QStringLiteral("kolvex-soak-XXXXXX")));
    if (!klasor.isValid())
        return hata(QStringLiteral("cannot make a temporary folder"));
    // Every start of the server and the seeding run append to this one file.
    const QString log = klasor.filePath(QStringLiteral("server.log"));

    // ---- the database ----
    QString konum;
    // Non-empty only when this run created a PostgreSQL database; only such a database is dropped
    // after a passing run.
    QString pgVeritabani;
    // Passed to every Store opened here; the spawned server inherits the same environment.
    const QString parola = qEnvironmentVariable("KOLVEX_DB_PASSWORD");
    std::unique_ptr<SunucuSureci> sunucu;
    int port = 0;
    QString host = QStringLiteral("127.0.0.1");
    try {
        if (harici) {
            konum = a.dbUrl;
            // The last colon splits host from port. For example, "db.local:7000" gives db.local
            // and 7000. The value -1 (no colon) and 0 (empty host) are both rejected.
            const int iki = a.hedef.lastIndexOf(u':');
            host = a.hedef.left(iki);
            port = a.hedef.mid(iki + 1).toInt(&ok);
            if (iki <= 0 || !ok || port <= 0 || port > 65535)
                return hata(QStringLiteral("--target is HOST:PORT"));
        } else {
            // The new database is made through a connection to the given cluster, then the URL's
            // path is swapped for its name. For example, ".../postgres" becomes ".../kolvex_soak_"
            // followed by the tag.
            if (a.postgres) {
                pgVeritabani = QStringLiteral("kolvex_soak_") + etiket;
                server::Store yonetim(a.pg, parola);
                QSqlDatabase d = yonetim.db();
                server::run(d, QStringLiteral("CREATE DATABASE %1").arg(pgVeritabani));
                QUrl u(a.pg);
                u.setPath(u'/' + pgVeritabani);
                konum = u.toString();
            } else {
                konum = klasor.filePath(QStringLiteral("soak.db"));
            }
            ilerleme(QStringLiteral("seeding the demo database (%1)").arg(a.postgres ? pgVeritabani : konum));
            // The server itself seeds the demo data; anything but exit code 0 within 10 minutes
            // stops the run with the folder kept.
            const int rc = programCalistir(a.sunucu, {QStringLiteral("--db"), konum, QStringLiteral("--demo"), QStringLiteral("list-users")},
                                           log, std::chrono::minutes(10));
            if (rc != 0) {
                klasor.setAutoRemove(false);
                return hata(QStringLiteral("%1 could not seed the demo database (see %2)").arg(a.sunucu, log));
            }
        }
    } catch (const std::exception &e) {
        return hata(QString::fromUtf8(e.what()));
    }

    // Shared by every client. The loop below writes o.olumler, o.sonOlumMs, o.sunucuKapali and
    // o.dur while the client threads run.
    Ortam o;
    o.host = host;
    o.harici = harici;
    o.etiket = etiket;
    o.dusunmeEnAz = a.dusunmeEnAz;
    o.dusunmeEnCok = a.dusunmeEnCok;
    std::vector<SoakKullanicisi> kullanicilar;
    try {
        // Each client gets the user at its own index, so the list must hold at least a.istemciler
        // users.
        server::Store st(konum, parola);
        kullanicilar = kullanicilariHazirla(st, etiket, a.istemciler);
        o.katalog = katalogOku(st);
    } catch (const std::exception &e) {
        return hata(QStringLiteral("preparing the database: %1").arg(QString::fromUtf8(e.what())));
    }
    // An empty word list from the catalog means the demo data is missing, and the clients would
    // have nothing to order.
    if (o.katalog.kelimeler.isEmpty())
        return hata(QStringLiteral("the database has no parts (no demo data?)"));

    // ---- the server ----
    if (!harici) {
        // The port is chosen once and passed in the arguments, so every restart listens on the
        // same port the clients already use.
        port = bosPort();
        sunucu = std::make_unique<SunucuSureci>(
            a.sunucu,
            QStringList{QStringLiteral("--db"), konum, QStringLiteral("--port"), QString::number(port),
                        QStringLiteral("--http-port"), QStringLiteral("0"), QStringLiteral("--address"), QStringLiteral("127.0.0.1")},
            log);
        // baslat returns only once a TCP connect to the port succeeds, so the clients start
        // against a listening server.
        if (!sunucu->baslat(port, std::chrono::seconds(60))) {
            klasor.setAutoRemove(false);
            return hata(QStringLiteral("the server did not start: %1 (see %2)").arg(sunucu->sonDurum(), log));
        }
    }
    o.port = port;
    ilerleme(QStringLiteral("%1 clients for %2 s against %3:%4%5")
                 .arg(a.istemciler)
                 .arg(a.saniye)
                 .arg(host)
                 .arg(port)
                 .arg(harici ? QString() : QStringLiteral(", a kill every %1-%2 s").arg(a.oldurmeEnAz).arg(a.oldurmeEnCok)));

    // ---- the clients ----
    const Saat::time_point bas = Saat::now();
    // Clients stop starting new rounds at bitis; sertBitis bounds a round that is still in
    // progress.
    o.bitis = bas + std::chrono::seconds(a.saniye);
    // A call has 5 s per connection attempt and 30 s for its answer; a round ends within that.
    o.sertBitis = o.bitis + std::chrono::seconds(90);
    // These are parallel vectors indexed by client. The atomics sit behind unique_ptr because
    // std::atomic cannot be moved when the vector grows.
    std::vector<std::unique_ptr<Istemci>> istemciler;
    std::vector<std::unique_ptr<std::atomic<bool>>> bitenler;
    std::vector<std::thread> iplikler;
    for (int i = 0; i < a.istemciler; ++i) {
        // Client numbers start at 1. Seeds differ per client and repeat with --seed; for example,
        // seed 1 gives client 0 the seed 7919 and client 1 the seed 7920.
        istemciler.push_back(std::make_unique<Istemci>(o, kullanicilar[size_t(i)], i + 1, yerelAdres(i), a.tohum * 7919u + unsigned(i)));
        bitenler.push_back(std::make_unique<std::atomic<bool>>(false));
    }
    // Threads start only after both vectors are full, so the references the lambdas capture never
    // see them reallocate.
    for (int i = 0; i < a.istemciler; ++i)
        iplikler.emplace_back([&, i] {
            istemciler[size_t(i)]->calis();
            // The flag lets the end wait with a time limit and join only threads that finished; a
            // plain join could block for good.
            bitenler[size_t(i)]->store(true);
        });

    // ---- kills, restarts and memory ----
    std::mt19937 zar(a.tohum);
    // One Hayat per server life, with the first one already open; each restart appends one.
    std::vector<Hayat> hayatlar(1);
    Saat::time_point hayatBasi = Saat::now();
    // RssAnon in the first 10 s of a life is not compared, since the server is still filling its
    // caches.
    const auto isinma = std::chrono::seconds(10);
    // The first kill falls at a random whole second within the --kill-every range after the start.
    Saat::time_point sonrakiOlum = bas + std::chrono::seconds(std::uniform_int_distribution<int>(a.oldurmeEnAz, a.oldurmeEnCok)(zar));
    Saat::time_point sonrakiRapor = bas + std::chrono::seconds(10);
    // Kills done here, deaths not caused here, and restarts that failed; any crash or failed
    // restart fails the soak.
    int olumler = 0, cokusler = 0, baslamayan = 0;
    // External mode: the given processes, measured at the warm-up and at the end; the sums
    // cover those that ran at both (one may have been stopped on purpose).
    std::map<pid_t, long> hariciIlk;
    // The warm-up sample of external servers is taken once.
    bool hariciOlculdu = false;
    // Sums in KiB over the external processes; -1 means not measured.
    long hariciIsinmis = -1, hariciSon = -1;
    // Warm-up of external servers: a quarter of the run, 10 to 60 s; measured when the run
    // goes on at least 5 s after it.
    const Saat::time_point hariciIsinma = bas + std::chrono::seconds(std::clamp(a.saniye / 4, 10, 60));
    // The loop polls every 250 ms, so deaths, kills and memory samples fall on that grid.
    while (Saat::now() < o.bitis) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const Saat::time_point simdi = Saat::now();
        if (!harici) {
            // calisiyor reaps an ended process, so sonDurum then holds its exit code or signal.
            if (!sunucu->calisiyor()) {
                // Died without being killed: a crash.
                ++cokusler;
                ilerleme(QStringLiteral("the server ended by itself: %1").arg(sunucu->sonDurum()));
                // The death is announced to the clients as for a kill, so calls broken by it are
                // treated alike.
                o.olumler.fetch_add(1);
                o.sonOlumMs = ms(Saat::now());
                o.sunucuKapali = true;
                // A crash is followed by a restart on the same port; a failed restart ends the
                // loop early.
                if (!sunucu->baslat(port, std::chrono::seconds(60))) {
                    ++baslamayan;
                    break;
                }
                o.sunucuKapali = false;
                // A new life starts its warm-up afresh, so memory of different processes is never
                // compared.
                hayatlar.emplace_back();
                hayatBasi = Saat::now();
                continue;
            }
            // Sampled on every tick; the warm-up value is set once, and son follows it from then
            // on.
            const long rss = rssKb(sunucu->pid());
            if (rss > 0) {
                Hayat &h = hayatlar.back();
                if (h.isinmis < 0 && simdi - hayatBasi >= isinma) {
                    h.isinmis = rss;
                    h.isinmaAni = simdi;
                }
                if (h.isinmis > 0) {
                    h.son = rss;
                    h.sonAni = simdi;
                }
            }
            // No kill in the last seconds: the check runs on a server that had time to serve.
            if (simdi >= sonrakiOlum && simdi < o.bitis - std::chrono::seconds(5)) {
                // The clients are told of the death before the SIGKILL, so a call that fails right
                // after it is already counted as broken by a kill.
                o.olumler.fetch_add(1);
                o.sonOlumMs = ms(Saat::now());
                o.sunucuKapali = true;
                // oldur waits until the process is reaped, so the port is released before the
                // restart.
                sunucu->oldur();
                ++olumler;
                if (!sunucu->baslat(port, std::chrono::seconds(60))) {
                    ++baslamayan;
                    ilerleme(QStringLiteral("the server did not start again: %1").arg(sunucu->sonDurum()));
                    break;
                }
                o.sunucuKapali = false;
                hayatlar.emplace_back();
                hayatBasi = Saat::now();
                // The next kill is counted from the moment the restart finished, so a slow start
                // does not shorten the next life.
                sonrakiOlum = Saat::now() + std::chrono::seconds(std::uniform_int_distribution<int>(a.oldurmeEnAz, a.oldurmeEnCok)(zar));
            }
        } else if (!hariciOlculdu && simdi >= hariciIsinma && o.bitis - simdi >= std::chrono::seconds(5)) {
            // Only processes readable now are remembered; one that has gone is left out of the
            // sums.
            hariciOlculdu = true;
            for (pid_t pid : a.sunucuPidleri)
                if (const long r = rssKb(pid); r > 0)
                    hariciIlk[pid] = r;
        }
        // Counters are read while the clients run, so the figures are approximate.
        if (simdi >= sonrakiRapor) {
            long cagri = 0, siparis = 0;
            for (const auto &c : istemciler) {
                cagri += c->sayac().cagrilar;
                siparis += long(c->siparisler().size());
            }
            ilerleme(QStringLiteral("%1 s: about %2 calls, %3 orders, %4 kills")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(simdi - bas).count())
                         .arg(cagri)
                         .arg(siparis)
                         .arg(olumler));
            sonrakiRapor = simdi + std::chrono::seconds(10);
        }
    }
    // After a failed restart the clients are told to stop, instead of waiting on a server that is
    // gone.
    if (baslamayan > 0)
        o.dur = true; // nothing left to drive

    // ---- the end: clients finish their round (bounded), the server stops ----
    int asili = 0;
    // One deadline is shared by all threads, 105 s after bitis, so the total wait stays bounded
    // whatever the number of clients.
    const Saat::time_point sonBekleme = o.sertBitis + std::chrono::seconds(15);
    for (size_t i = 0; i < iplikler.size(); ++i) {
        while (!bitenler[i]->load() && Saat::now() < sonBekleme)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Only finished threads are joined; the rest are counted as hung.
        if (bitenler[i]->load())
            iplikler[i].join();
        else
            ++asili;
    }
    // A last sample before stopping, taken only if this life reached its warm-up.
    if (!harici && sunucu->calisiyor()) {
        const long rss = rssKb(sunucu->pid());
        if (rss > 0 && hayatlar.back().isinmis > 0) {
            hayatlar.back().son = rss;
            hayatlar.back().sonAni = Saat::now();
        }
        sunucu->durdur();
    }
    // Only processes alive at both samples are added; max turns the initial -1 into 0. For
    // example, A at 100000 and then 110000 with B gone gives 100000 and 110000.
    if (harici)
        for (const auto &[pid, ilk] : hariciIlk)
            if (const long r = rssKb(pid); r > 0) {
                hariciIsinmis = std::max(0L, hariciIsinmis) + ilk;
                hariciSon = std::max(0L, hariciSon) + r;
            }
    if (asili > 0) {
        // A client stuck past every time-out: report and leave without waiting for it.
        std::printf("soak: %d of %d clients hung past the deadline\n", asili, a.istemciler);
        std::fflush(stdout);
        // _Exit runs no destructors, so the hung threads are never joined and the temporary folder
        // stays on disk.
        std::_Exit(1);
    }

    // ---- the check ----
    Beklenenler b;
    // The prefix is derived from the run tag, so the check only considers this run's data.
    b.carikodOnEki = carikodOnEki(etiket);
    IstemciSayaci toplam;
    for (const auto &c : istemciler) {
        // All orders the clients saw acknowledged are checked against the database for loss and
        // duplication.
        b.siparisler.insert(b.siparisler.end(), c->siparisler().begin(), c->siparisler().end());
        b.isaretler.insert(c->isaretler().begin(), c->isaretler().end());
        const IstemciSayaci &s = c->sayac();
        toplam.cagrilar += s.cagrilar;
        toplam.beklenenHatalar += s.beklenenHatalar;
        toplam.beklenmeyenHatalar += s.beklenmeyenHatalar;
        toplam.ulasilamadi += s.ulasilamadi;
        toplam.yenidenGiris += s.yenidenGiris;
        toplam.isaretHatalari += s.isaretHatalari;
        toplam.kurtarilan += s.kurtarilan;
        // At most 20 error texts are kept, whatever the number of clients.
        for (const QString &h : s.hatalar)
            if (toplam.hatalar.size() < 20)
                toplam.hatalar << h;
    }
    DenetimSonucu r;
    try {
        // The check opens its own connection after the server has stopped.
        server::Store st(konum, parola);
        r = denetle(st, b);
    } catch (const std::exception &e) {
        return hata(QStringLiteral("checking the database: %1").arg(QString::fromUtf8(e.what())));
    }
    for (const QString &s : r.ayrintilar)
        ilerleme(QStringLiteral("fault: ") + s);
    for (const QString &s : toplam.hatalar)
        ilerleme(QStringLiteral("client: ") + s);
    // The detailed counts go to stderr; the pass or fail line is printed to stdout below.
    ilerleme(QStringLiteral("%1 calls, %2 broken by kills, %3 waits for the server, %4 logins again, %5 orders recovered "
                            "after a lost answer, %6 unanswered (%7 of them placed), %8 kills, %9 crashes")
                 .arg(toplam.cagrilar)
                 .arg(toplam.beklenenHatalar)
                 .arg(toplam.ulasilamadi)
                 .arg(toplam.yenidenGiris)
                 .arg(toplam.kurtarilan)
                 .arg(r.belirsiz)
                 .arg(r.belirsizBulunan)
                 .arg(olumler)
                 .arg(cokusler));

    // Memory: the life that grew most after its warm-up (lives too short to warm up are left out).
    QString bellek = QStringLiteral("server RSS not measured");
    // A run without any measured life does not fail on memory.
    bool bellekTamam = true;
    if (!harici) {
        const Hayat *en = nullptr;
        // The life with the largest growth factor is judged; lives shorter than 5 s after their
        // warm-up are skipped.
        for (const Hayat &h : hayatlar)
            if (h.olculdu() && (!en || h.oran() > en->oran()))
                en = &h;
        if (en) {
            bellek = QStringLiteral("server RSS %1 MB → %2 MB").arg(mb(en->isinmis), mb(en->son));
            bellekTamam = bellekBuyumesiOlagan(en->isinmis, en->son);
        }
    } else if (hariciIsinmis > 0 && hariciSon > 0) {
        bellek = QStringLiteral("server RSS %1 MB → %2 MB").arg(mb(hariciIsinmis), mb(hariciSon));
        bellekTamam = bellekBuyumesiOlagan(hariciIsinmis, hariciSon);
    }

    // Mark errors found in the database and those seen by the clients are added together.
    const int isaretHatasi = r.isaretHatasi + int(toplam.isaretHatalari);
    QString ozet = QStringLiteral("soak: %1 clients, %2 orders acknowledged, %3 found whole, %4 lost, %5 duplicated, %6 orphan lines, ")
                       .arg(a.istemciler)
                       .arg(r.onaylanan)
                       .arg(r.butun)
                       .arg(r.kayip)
                       .arg(r.cift)
                       .arg(r.yetim);
    if (r.bozuk > 0)
        ozet += QStringLiteral("%1 orders not whole, ").arg(r.bozuk);
    ozet += isaretHatasi == 0 ? QStringLiteral("marks consistent") : QStringLiteral("%1 marks inconsistent").arg(isaretHatasi);
    ozet += QStringLiteral(", %1 unexpected errors").arg(toplam.beklenmeyenHatalar);
    if (cokusler > 0 || baslamayan > 0)
        ozet += QStringLiteral(", %1 crashes, %2 failed restarts").arg(cokusler).arg(baslamayan);
    ozet += QStringLiteral(", ") + bellek;
    // A run with no acknowledged order fails, because it proved nothing.
    const bool tamam = r.tamam() && isaretHatasi == 0 && toplam.beklenmeyenHatalar == 0 && cokusler == 0 &&
                       baslamayan == 0 && bellekTamam && r.onaylanan > 0;
    if (r.onaylanan == 0)
        ozet += QStringLiteral(" (no order acknowledged: nothing was shown)");
    if (!bellekTamam)
        ozet += QStringLiteral(" (grew by more than a fifth and 8 MB)");
    std::printf("%s\n", ozet.toUtf8().constData());
    std::fflush(stdout);

    // On failure both the folder and any PostgreSQL database created here are kept.
    if (!tamam) {
        klasor.setAutoRemove(false);
        ilerleme(QStringLiteral("kept for a look: %1").arg(klasor.path()));
    } else if (!pgVeritabani.isEmpty()) {
        try {
            server::Store yonetim(a.pg, parola);
            QSqlDatabase d = yonetim.db();
            // The created database is dropped only after a passing run.
            server::run(d, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgVeritabani));
        } catch (const std::exception &) {
            // a leftover on a throw-away cluster is harmless
        }
    }
    return tamam ? 0 : 1;
}
