/*
 * Fetches a PDF through a remote call and saves or opens it. SunucuPdfiniKaydet removes any old
 * file, runs the call inside UzakCagri, copies the stream into memory and writes it through
 * QSaveFile, so the target appears only after a complete commit. SunucuPdfiniAc shows the caller's
 * warning when saving fails or no file exists, and otherwise opens the file.
 */
#include "sunucupdfi.h"

#include "ortak.h"

#include "platform/services/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

bool SunucuPdfiniKaydet(TSQLConnection &baglanti, const QString &dosya, const PdfCagrisi &cagri)
{
    // An older file of the same name never stands in for this one.
    if (QFile::exists(dosya))
        QFile::remove(dosya);
    QByteArray pdf;
    UzakCagri(baglanti, Acilis::Dogrudan, [&](TServerMethods1Client &p) {
        try {
            qint64 boy = 0;
            TStream *akis = cagri(p, boy);
            pdf = AkisiKopyala(akis, boy);
        } catch (const std::exception &) {
            // An exception from the call or the copy empties the buffer, which the function then
            // reports as false.
            pdf.clear();
        }
    });
    // An empty stream counts as a failure as well, so no zero-byte file is written.
    if (pdf.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(dosya).absolutePath());
    QSaveFile f(dosya);
    return f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size() && f.commit();
}

void SunucuPdfiniAc(TSQLConnection &baglanti, const QString &dosya, const PdfCagrisi &cagri, const QString &hata)
{
    if (!SunucuPdfiniKaydet(baglanti, dosya, cagri) || !QFile::exists(dosya)) {
        MesajGoster(hata, mtWarning, {mbOK}, mbOK);
        return;
    }
    services::current().openUrl(QUrl::fromLocalFile(dosya));
}
