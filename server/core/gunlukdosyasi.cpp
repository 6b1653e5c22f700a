/*
 * Writes log lines to standard output or to a file opened for appending; a mutex guards the
 * descriptor, so ac can put a new file in place while other threads write, and each line goes out
 * under the lock in one write loop. kvDeger prepares values for key=value lines, quoting and
 * escaping any value that is not plain.
 */
#include "gunlukdosyasi.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace server {

namespace {

int dosyaAc(const QString &yol, QString *hata)
{
    // O_APPEND puts every write at the current end even when another process appends to the file
    // too; O_CLOEXEC keeps the descriptor out of started child processes.
    const int fd = ::open(QFile::encodeName(yol).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                          0640);
    if (fd < 0 && hata)
        *hata = QStringLiteral("cannot open the log file %1: %2").arg(yol, QString::fromLocal8Bit(std::strerror(errno)));
    return fd;
}

void hepsiniYaz(int fd, const char *p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        // A write cut short by a signal is tried again; any other error, or a write of nothing,
        // drops the rest of the line.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return; // a full disk loses the line, not the server
        p += w;
        n -= std::size_t(w);
    }
}

} // namespace

GunlukDosyasi::GunlukDosyasi(QString yol) : m_yol(std::move(yol)) {}

GunlukDosyasi::~GunlukDosyasi()
{
    // Descriptors 0 to 2 are the standard streams, including the default 1, and are never closed
    // here.
    if (m_fd > 2)
        ::close(m_fd);
}

bool GunlukDosyasi::ac(QString *hata)
{
    // No path: the writes stay on standard output.
    if (m_yol.isEmpty())
        return true;
    // The new file is opened before the lock is taken and the old one is closed only once it is
    // open, so a failure leaves writing on the old file.
    const int fd = dosyaAc(m_yol, hata);
    if (fd < 0)
        return false;
    const std::lock_guard<std::mutex> kilit(m_kilit);
    if (m_fd > 2)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

bool GunlukDosyasi::yenidenAc(QString *hata) { return ac(hata); }

void GunlukDosyasi::yaz(std::string_view satir)
{
    // The line and its line feed are joined first, so one write under the lock usually puts out
    // the whole line.
    std::string s;
    s.reserve(satir.size() + 1);
    s.append(satir);
    s += '\n';
    const std::lock_guard<std::mutex> kilit(m_kilit);
    hepsiniYaz(m_fd, s.data(), s.size());
}

void GunlukDosyasi::yaz(const QString &satir)
{
    const QByteArray b = satir.toUtf8();
    yaz(std::string_view(b.constData(), std::size_t(b.size())));
}

std::string kvDeger(std::string_view s)
{
    // An empty value is never plain, so it comes out as "".
    bool duz = !s.empty();
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        // Space, control characters, quote, backslash and = force quoting; e.g. a=b becomes "a=b"
        // in quotes.
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\\' || c == '=') {
            duz = false;
            break;
        }
    }
    if (duz)
        return std::string(s);
    std::string o = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': o += "\\\""; break;
        case '\\': o += "\\\\"; break;
        case '\n': o += "\\n"; break;
        case '\r': o += "\\r"; break;
        case '\t': o += "\\t"; break;
        default:
            // e.g. byte 0x01 becomes \x01; bytes above 0x7f (UTF-8) are copied as they are.
            if (u < 0x20 || u == 0x7f) {
                static const char hex[] = "0123456789abcdef";
                o += "\\x";
                o += hex[u >> 4];
                o += hex[u & 15];
            } else {
                o += c;
            }
        }
    }
    return o + '"';
}

} // namespace server
