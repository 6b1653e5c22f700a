#pragma once
// Installation settings: where the distributor's server and web side are. Built-in defaults
// point at a local kolvex-server; an installation file and command-line options override them.
//
// File "kurulum.ini" (section [kurulum], keys sunucu, web, indirme, disip, imzaanahtari), read
// from the computer-wide settings folder (/etc/kolvex), beside the program and in AyarKlasoru(),
// each over the one before; options --sunucu HOST[:PORT], --web ADDRESS, --indirme ADDRESS,
// --disip ADDRESS win over the files.

#include <QString>
#include <QStringList>

struct Kurulum {
    QString sunucuHost = QStringLiteral("127.0.0.1"); // DataSnap server
    int sunucuPort = 9090;
    QString webAdresi = QStringLiteral("http://127.0.0.1:8080/");   // web site root, ends in "/"
    QString indirmeSunucusu = QStringLiteral("http://127.0.0.1:8080"); // serves /exe/KolvexSetup.exe
    QString disIpAdresi = QStringLiteral("http://127.0.0.1:8080/ip.php"); // outside-address page
    // Public key (Ed25519, one base64 line) that the setup download must be signed with; empty:
    // the download is started unchecked. Kept as written: a key that does not decode makes
    // every download fail rather than go unchecked.
    QString imzaAnahtari;

    // The web site's host name (caption of the web-site menu item).
    QString webHost() const;

    // Applies an installation file (missing file: nothing changes).
    void dosyadanOku(const QString &path);
    // Applies command-line options; unknown arguments are left alone. Returns an error text
    // for a malformed option value, empty when all is well.
    QString argumanlardanOku(const QStringList &arguments);
    // The installation files in the order they are applied: the computer's, the program's, the user's.
    static QStringList dosyalar();
    // Defaults, then the installation files, then the options.
    static Kurulum yukle(const QStringList &arguments, QString *error = nullptr);
    static Kurulum yukle(const QStringList &files, const QStringList &arguments, QString *error);
};

// The settings of this run; set once at start-up by the program.
const Kurulum &kurulum();
void setKurulum(const Kurulum &k);
