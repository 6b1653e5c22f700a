// The settings files the client reads: the installation settings (kurulum.ini, with its signing
// key) and the login file (ayar.ini), and the installation options on the command line.
#include "platform/imza/imza.h"
#include "session/kurulum.h"
#include "session/tinidosyasi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString g_klasor;
quint64 g_sayac = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char sablon[] = "/tmp/fuzz_ayar.XXXXXX";
    if (!::mkdtemp(sablon))
        std::abort();
    g_klasor = QString::fromLocal8Bit(sablon);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A new name each time: the settings layer caches files by name.
    const QString yol = g_klasor + QStringLiteral("/%1.ini").arg(++g_sayac);
    {
        QFile f(yol);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }

    Kurulum k;
    k.dosyadanOku(yol);
    (void)k.webHost();
    (void)imza::acikAnahtarCoz(k.imzaAnahtari.toUtf8());
    (void)imza::acikAnahtarCoz(bytes);

    TIniDosyasi ini(yol);
    const QString kullanici = QStringLiteral("kullanici");
    (void)ini.ReadString(kullanici, QStringLiteral("isim"));
    (void)ini.ReadString(kullanici, QStringLiteral("sifre"));
    (void)ini.ReadBool(kullanici, QStringLiteral("hatırla"), true);
    // What is written is read back, whatever the file held before.
    const QString deger = QStringLiteral("DEMO ş=;[x]");
    ini.WriteString(kullanici, QStringLiteral("isim"), deger);
    ini.WriteBool(kullanici, QStringLiteral("hatırla"), false);
    if (ini.ReadString(kullanici, QStringLiteral("isim")) != deger
        || ini.ReadBool(kullanici, QStringLiteral("hatırla"), true))
        std::abort();
    QFile::remove(yol);

    QStringList argumanlar = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    Kurulum secenekli;
    (void)secenekli.argumanlardanOku(argumanlar);
    return 0;
}
