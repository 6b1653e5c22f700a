#pragma once
// A printed PDF read back as text: `pdftotext -layout`, one string per page. A test that needs it
// skips when pdftotext is not installed; with KOLVEX_GRAB_DIR set, the first page is also
// rendered to a PNG there (pdftoppm) for a person to look at.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

inline bool pdftotextVar()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

#define PDFTOTEXT_GEREKIR()                                                                                    \
    do {                                                                                                       \
        if (!pdftotextVar())                                                                                   \
            QSKIP("pdftotext (poppler-utils) is not installed");                                               \
    } while (false)

// The pages' texts; empty when the file cannot be read.
inline QStringList pdfSayfalari(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QStringList sayfalar = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed: the last piece is empty.
    if (!sayfalar.isEmpty() && sayfalar.last().trimmed().isEmpty())
        sayfalar.removeLast();
    return sayfalar;
}

// The first page as <KOLVEX_GRAB_DIR>/<ad>.png at 60 dpi.
inline void pdfResmiKaydet(const QString &pdf, const QString &ad)
{
    const QString dir = qEnvironmentVariable("KOLVEX_GRAB_DIR");
    if (dir.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return;
    QDir().mkpath(dir);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                         QDir(dir).filePath(ad)});
    p.waitForFinished(60000);
}
