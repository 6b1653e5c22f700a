/*
 * Looks up the outside address with repeated single GETs. dene runs one request in its own event
 * loop with a connect time-out, a read time-out restarted on every sign of progress, a 64 KiB cap
 * on the answer and a 50 ms poll of the cancel flag. DisIpAl retries until a request succeeds or
 * the flag is set. Each attempt creates and destroys its own network manager, loop and timers.
 */
#include "disip.h"

#include "kurulum.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kBaglanmaSuresi = 15000;
constexpr int kOkumaSuresi = 1500;
constexpr int kBekleme = 1000;
constexpr int kYoklama = 50;
// An address fits in far less; a larger answer is not the address page.
constexpr qint64 kEnCokBayt = 64 * 1024;

bool vazgecildi(const std::atomic<bool> *vazgec) { return vazgec && vazgec->load(); }

// One GET; true with the body when the server answered with success.
bool dene(const QUrl &adres, const std::atomic<bool> *vazgec, QByteArray &govde)
{
    QNetworkAccessManager istemci;
    QNetworkRequest istek(adres);
    // Cookies and the cache are switched off, so every try reaches the server.
    istek.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    istek.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *yanit = istemci.get(istek);

    QEventLoop dongu;
    QTimer sure;
    sure.setSingleShot(true);
    QTimer yoklama;
    bool fazla = false;
    // An expired timer aborts the reply; the reply then emits finished, which ends the loop.
    QObject::connect(&sure, &QTimer::timeout, yanit, &QNetworkReply::abort);
    // Until the request is out the connect time-out runs; then every wait for data has the read time-out.
    QObject::connect(yanit, &QNetworkReply::requestSent, &sure, [&] { sure.start(kOkumaSuresi); });
    QObject::connect(yanit, &QNetworkReply::metaDataChanged, &sure, [&] { sure.start(kOkumaSuresi); });
    QObject::connect(yanit, &QNetworkReply::readyRead, &sure, [&] {
        sure.start(kOkumaSuresi);
        // The body is read only at the end, so bytesAvailable is the whole answer received so far.
        // For example, 70,000 bytes exceed the 65,536-byte cap and abort the request.
        if (yanit->bytesAvailable() > kEnCokBayt) {
            fazla = true;
            yanit->abort();
        }
    });
    QObject::connect(&yoklama, &QTimer::timeout, yanit, [&] {
        if (vazgecildi(vazgec))
            yanit->abort();
    });
    QObject::connect(yanit, &QNetworkReply::finished, &dongu, &QEventLoop::quit);
    sure.start(kBaglanmaSuresi);
    yoklama.start(kYoklama);
    // The loop runs only if the reply has not finished yet, because a finished signal sent before
    // exec would never quit it.
    if (!yanit->isFinished())
        dongu.exec();

    // An answer aborted for its size counts as a failure even if the reply reports no error.
    const bool tamam = !fazla && yanit->error() == QNetworkReply::NoError;
    if (tamam)
        govde = yanit->readAll();
    // The reply is deleted before the manager that made it goes out of scope.
    delete yanit;
    return tamam;
}

} // namespace

QString DisIpAl(const std::atomic<bool> *vazgec)
{
    const QUrl adres(kurulum().disIpAdresi);
    QByteArray govde;
    while (!vazgecildi(vazgec)) {
        if (dene(adres, vazgec, govde))
            return DisIpMetni(govde);
        QElapsedTimer bekleme;
        bekleme.start();
        // Waits 1000 ms between tries in 50 ms steps, so a cancel is noticed within about 50 ms.
        while (!vazgecildi(vazgec) && bekleme.elapsed() < kBekleme)
            QThread::msleep(kYoklama);
    }
    return {};
}
