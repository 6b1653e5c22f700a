#pragma once
// The server as a child process: started, waited for until its port answers, killed, restarted;
// its resident memory.

#include <QString>
#include <QStringList>

#include <chrono>

#include <sys/types.h>

namespace soak {

class SunucuSureci {
public:
    // The program's output goes to logDosyasi (appended).
    SunucuSureci(QString program, QStringList argumanlar, QString logDosyasi);
    ~SunucuSureci(); // stops it

    // Starts the program and waits until 127.0.0.1:port accepts, at most `bekleme`. False when it
    // did not start, ended, or did not answer in time (it is killed then).
    bool baslat(int port, std::chrono::milliseconds bekleme);
    // SIGKILL, and the end reaped.
    void oldur();
    // SIGTERM, up to `bekleme` for the end, then SIGKILL.
    void durdur(std::chrono::milliseconds bekleme = std::chrono::seconds(15));
    // True while the process runs; reaps it (and remembers how it ended) when it has ended.
    bool calisiyor();
    pid_t pid() const { return m_pid; }
    QString sonDurum() const { return m_sonDurum; } // how it ended last, for the log

private:
    QString m_program;
    QStringList m_argumanlar;
    QString m_log;
    pid_t m_pid = -1;
    QString m_sonDurum;
};

// Runs a program to its end (output to the log file); its exit code, -1 when it could not run or
// took longer than `sure` (it is killed then).
int programCalistir(const QString &program, const QStringList &argumanlar, const QString &logDosyasi,
                    std::chrono::milliseconds sure);

// A free TCP port on 127.0.0.1 (bound and released).
int bosPort();

// Resident memory of a process that it allocated itself (RssAnon: heap, stacks, caches), in KiB;
// -1 when it is gone. File pages (the program, the memory-mapped database) are left out: the
// kernel shares them and drops and reloads them at will, so they say nothing about a leak.
long rssKb(pid_t pid);

} // namespace soak
