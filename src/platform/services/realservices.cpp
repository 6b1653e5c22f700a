/*
 * Implements Services for the Linux desktop: RealServices hands dialogs, file pickers, printing,
 * URLs, processes, beeps and the clock to Qt and libc, and LinuxMachineFacts reads host name,
 * user, IPv4 address, network adapters and a disk serial from libc, sysfs and the udev database.
 * current() returns whatever install() last stored in an atomic pointer, or the RealServices
 * singleton while that pointer is null. install() hands back the previous pointer, so a test
 * object can replace every service at once and later put the old one back.
 */
#include "services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace services {
namespace {

QString readTextFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 KiB; a file that cannot be opened yields an empty string, which callers
    // treat as "not there".
    return QString::fromUtf8(f.read(64 * 1024));
}

class LinuxMachineFacts final : public MachineFacts {
public:
    std::optional<QString> hostName() const override
    {
        char buf[256] = {};
        // Passing one byte less than the zeroed buffer keeps the result terminated even when the
        // name is truncated.
        if (::gethostname(buf, sizeof buf - 1) != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(buf);
    }

    std::optional<QString> userName() const override
    {
        // Looks up the effective user's account first, then the USER variable, then gives up.
        if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
            return QString::fromLocal8Bit(pw->pw_name);
        const QByteArray env = qgetenv("USER");
        if (!env.isEmpty())
            return QString::fromLocal8Bit(env);
        return std::nullopt;
    }

    std::optional<QString> resolveIPv4(const QString &host) const override
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *res = nullptr;
        // Asks for IPv4 stream addresses only; on lookup failure nothing was allocated, so
        // returning before freeaddrinfo leaks nothing.
        if (::getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &res) != 0 || !res)
            return std::nullopt;
        std::optional<QString> result;
        // Takes the first address inet_ntop can format; none gives nullopt.
        for (addrinfo *p = res; p; p = p->ai_next) {
            if (p->ai_family != AF_INET)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto *sin = reinterpret_cast<const sockaddr_in *>(p->ai_addr);
            if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) {
                result = QString::fromLatin1(text);
                break;
            }
        }
        ::freeaddrinfo(res);
        return result;
    }

    // Interfaces in index order, the order the kernel enumerates them in.
    QList<NetworkAdapter> adapters() const override
    {
        QList<NetworkAdapter> list;
        struct if_nameindex *names = ::if_nameindex();
        if (!names)
            return list;
        // The list ends at the entry whose index is zero.
        for (struct if_nameindex *p = names; p->if_index != 0 && p->if_name; ++p) {
            NetworkAdapter a;
            a.name = QString::fromLocal8Bit(p->if_name);
            const QString text = readTextFile(QStringLiteral("/sys/class/net/%1/address").arg(a.name)).trimmed();
            const QStringList parts = text.split(QLatin1Char(':'));
            // Example: "00:1a:2b:3c:4d:5e" gives six parts, each a hex byte, so six bytes. A part
            // that is not a byte stops the loop short of six and leaves the address unset, but the
            // adapter is still listed.
            if (parts.size() == 6) {
                QByteArray bytes;
                for (const QString &part : parts) {
                    bool ok = false;
                    const int v = part.toInt(&ok, 16);
                    if (!ok || v < 0 || v > 255)
                        break;
                    bytes.append(static_cast<char>(v));
                }
                if (bytes.size() == 6)
                    a.address = bytes;
            }
            list.append(a);
        }
        ::if_freenameindex(names);
        return list;
    }

    // The first whole disk the kernel lists (loop, RAM, optical and mapper devices are not
    // physical disks); its serial from the udev database, else from sysfs.
    QString firstDiskSerial() const override
    {
        QStringList disks = QDir(QStringLiteral("/sys/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
        // Drops names with a virtual-device prefix and any entry without a device link.
        disks.erase(std::remove_if(disks.begin(), disks.end(), [](const QString &d) {
                        static const char *virtualPrefixes[] = {"loop", "ram", "zram", "sr", "dm-", "md", "nbd", "fd"};
                        for (const char *p : virtualPrefixes)
                            if (d.startsWith(QLatin1String(p)))
                                return true;
                        return !QFileInfo::exists(QStringLiteral("/sys/block/%1/device").arg(d));
                    }),
                    disks.end());
        // Sorting makes the choice alphabetical: {"sda", "nvme0n1", "loop0"} drops loop0 and picks
        // "nvme0n1".
        std::sort(disks.begin(), disks.end());
        if (disks.isEmpty())
            throw std::runtime_error("no physical disk found");
        const QString disk = disks.first();

        // The dev file holds "major:minor", for example "8:0", which names the udev record b8:0.
        const QString dev = readTextFile(QStringLiteral("/sys/block/%1/dev").arg(disk)).trimmed();
        if (!dev.isEmpty()) {
            const QString udev = readTextFile(QStringLiteral("/run/udev/data/b%1").arg(dev));
            QString serial;
            for (const QString &line : udev.split(QLatin1Char('\n'))) {
                // ID_SERIAL_SHORT wins at once; ID_SERIAL is only kept in case no short serial
                // follows.
                if (line.startsWith(QLatin1String("E:ID_SERIAL_SHORT=")))
                    return line.mid(18);
                if (line.startsWith(QLatin1String("E:ID_SERIAL=")))
                    serial = line.mid(12);
            }
            if (!serial.isEmpty())
                return serial;
        }
        // Sysfs files are tried in this order; an empty string means no serial was found anywhere.
        for (const char *file : {"device/serial", "serial", "device/wwid"}) {
            const QString s = readTextFile(QStringLiteral("/sys/block/%1/%2").arg(disk, QLatin1String(file))).trimmed();
            if (!s.isEmpty())
                return s;
        }
        return {};
    }
};

class RealServices final : public Services {
    // The program writes filters as "Name|pattern|Name|pattern"; the dialog wants "Name (pattern)".
    static QString dialogFilter(const QString &filter)
    {
        // Example: "Excel|*.xls|All|*" becomes "Excel (*.xls);;All (*)". A trailing unpaired name
        // is dropped, and a string without '|' passes through unchanged.
        const QStringList parts = filter.split(QLatin1Char('|'));
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
        return filters.isEmpty() ? filter : filters.join(QStringLiteral(";;"));
    }

public:
    int execModal(QDialog &dialog) override { return dialog.exec(); }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                         const QString &filter) override
    {
        // The program writes filters as "Name|pattern|Name|pattern"; the dialog wants "Name (pattern)".
        return QFileDialog::getSaveFileName(parent, caption, directory, dialogFilter(filter));
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &directory,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, directory, dialogFilter(filter));
    }

    PrintOutcome printDialog(QWidget *parent, const QString &documentName, QPageLayout::Orientation orientation,
                             const std::function<bool(QPrinter &)> &print) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(documentName);
        printer.setPageOrientation(orientation);
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("YazdirmaPenceresi"));
        // The print callback runs only after the user accepted; a false return from it reports
        // Failed.
        if (dialog.exec() != QDialog::Accepted)
            return PrintOutcome::Cancelled;
        return print(printer) ? PrintOutcome::Printed : PrintOutcome::Failed;
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    bool startProcess(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    void exitProcess(int code) override
    {
        // Flushes every C stdio stream, because _Exit skips atexit handlers and static destructors
        // and buffered output would otherwise be lost.
        std::fflush(nullptr);
        std::_Exit(code);
    }

    // The kind is ignored; every kind gives the same system beep.
    void beep(Beep) override { QApplication::beep(); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }

    const MachineFacts &machine() const override { return realMachineFacts(); }
};

// Null means no replacement is installed and current() uses the real services.
std::atomic<Services *> g_installed{nullptr};

} // namespace

const MachineFacts &realMachineFacts()
{
    static LinuxMachineFacts facts;
    return facts;
}

Services &realServices()
{
    static RealServices real;
    return real;
}

Services &current()
{
    // The acquire load pairs with install's exchange, so a thread that sees the new pointer also
    // sees the object it was set up with.
    Services *s = g_installed.load(std::memory_order_acquire);
    return s ? *s : realServices();
}

// Returns the previous pointer so the caller can restore it; passing nullptr returns to the real
// services.
Services *install(Services *s) { return g_installed.exchange(s, std::memory_order_acq_rel); }

} // namespace services
