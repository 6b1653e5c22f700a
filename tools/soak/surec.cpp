/*
 * Spawns the server and helper programs with posix_spawn, with stdin from /dev/null and stdout and
 * stderr appended to a log file. SunucuSureci keeps the child's pid. baslat spawns it and polls a
 * TCP connect to the loopback port, calisiyor reaps it with a non-blocking waitpid, oldur sends
 * SIGKILL and reaps, and durdur sends SIGTERM, then falls back to oldur. Each path that reaps sets
 * m_pid to -1 and records how the process ended in m_sonDurum. programCalistir runs a program to
 * its end under a time limit, bosPort asks the kernel for a free port, and rssKb reads RssAnon
 * from /proc.
 */
#include "surec.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The child inherits this process's environment, such as KOLVEX_DB_PASSWORD.
extern char **environ;

namespace soak {

namespace {

using Saat = std::chrono::steady_clock;

pid_t baslatSurec(const QString &program, const QStringList &argumanlar, const QString &log)
{
    std::vector<QByteArray> parcalar;
    parcalar.push_back(QFile::encodeName(program));
    for (const QString &a : argumanlar)
        parcalar.push_back(a.toUtf8());
    // argv is built only after parcalar is complete and points into its buffers, which must live
    // until posix_spawn returns.
    std::vector<char *> argv;
    for (QByteArray &p : parcalar)
        argv.push_back(p.data());
    argv.push_back(nullptr);
    const QByteArray logYolu = QFile::encodeName(log);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, logYolu.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The log is opened on stdout first and then copied to stderr, so both streams append to one
    // file.
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // The program path is taken as given, without a PATH search.
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// For example, a process ended by SIGKILL gives "signal 9".
QString bitisMetni(int durum)
{
    if (WIFEXITED(durum))
        return QStringLiteral("exit code %1").arg(WEXITSTATUS(durum));
    if (WIFSIGNALED(durum))
        return QStringLiteral("signal %1").arg(WTERMSIG(durum));
    return QStringLiteral("status %1").arg(durum);
}

bool portAciyor(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A successful connect shows the server listens; the socket is closed at once.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

SunucuSureci::SunucuSureci(QString program, QStringList argumanlar, QString logDosyasi)
    : m_program(std::move(program)), m_argumanlar(std::move(argumanlar)), m_log(std::move(logDosyasi))
{
}

SunucuSureci::~SunucuSureci() { durdur(std::chrono::seconds(5)); }

bool SunucuSureci::baslat(int port, std::chrono::milliseconds bekleme)
{
    m_pid = baslatSurec(m_program, m_argumanlar, m_log);
    if (m_pid <= 0) {
        m_sonDurum = QStringLiteral("cannot start %1").arg(m_program);
        return false;
    }
    const Saat::time_point son = Saat::now() + bekleme;
    while (Saat::now() < son) {
        // A process that ends during start-up returns false, with sonDurum already set by
        // calisiyor.
        if (!calisiyor())
            return false;
        if (portAciyor(port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_sonDurum = QStringLiteral("no answer on port %1").arg(port);
    oldur();
    return false;
}

bool SunucuSureci::calisiyor()
{
    if (m_pid <= 0)
        return false;
    int durum = 0;
    // 0 means it is still running. Any other result, including an error, forgets the pid.
    const pid_t r = ::waitpid(m_pid, &durum, WNOHANG);
    if (r == 0)
        return true;
    if (r == m_pid)
        m_sonDurum = bitisMetni(durum);
    m_pid = -1;
    return false;
}

void SunucuSureci::oldur()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int durum = 0;
    // waitpid is retried when interrupted by a signal, so the process is always reaped.
    while (::waitpid(m_pid, &durum, 0) < 0 && errno == EINTR) {
    }
    m_sonDurum = bitisMetni(durum);
    m_pid = -1;
}

void SunucuSureci::durdur(std::chrono::milliseconds bekleme)
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    const Saat::time_point son = Saat::now() + bekleme;
    while (Saat::now() < son) {
        if (!calisiyor())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    oldur();
    // This is appended to the text oldur recorded.
    m_sonDurum += QStringLiteral(" (did not stop on SIGTERM)");
}

int programCalistir(const QString &program, const QStringList &argumanlar, const QString &logDosyasi,
                    std::chrono::milliseconds sure)
{
    const pid_t pid = baslatSurec(program, argumanlar, logDosyasi);
    if (pid <= 0)
        return -1;
    const Saat::time_point son = Saat::now() + sure;
    int durum = 0;
    while (Saat::now() < son) {
        const pid_t r = ::waitpid(pid, &durum, WNOHANG);
        if (r == pid)
            return WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
        // Only interruptions are retried; any other waitpid error gives -1.
        if (r < 0 && errno != EINTR)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &durum, 0);
    return -1;
}

int bosPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the kernel choose; the socket is closed before returning, so the server can bind
    // the port.
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = -1;
    socklen_t n = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

long rssKb(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return -1;
    // At most 200 lines are read. For example, "RssAnon:     1234 kB" gives 1234; mid(8) skips the
    // "RssAnon:" label.
    for (int n = 0; n < 200; ++n) {
        const QByteArray satir = f.readLine();
        if (satir.isEmpty())
            break;
        if (satir.startsWith("RssAnon:"))
            return satir.mid(8).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace soak
