#pragma once
// What the pages of the web side share: the request and answer, the page frame, escaping, and
// reading form fields.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>

namespace server::web {

// A line for the server's log; empty when nothing is logged.
using Gunluk = std::function<void(const QString &)>;

enum class Durum : int {
    Ok = 200,
    BadRequest = 400,
    Forbidden = 403,
    NotFound = 404,
    PayloadTooLarge = 413,
    UnprocessableEntity = 422,
    TooManyRequests = 429,
    InternalServerError = 500,
};

using Basliklar = QList<QPair<QByteArray, QByteArray>>;

// One request as a page sees it: read whole, its body within the site's limit.
struct Istek {
    QByteArray yontem; // "GET", "POST", ...
    QString yol;       // decoded path, without the query
    QUrlQuery sorgu;
    Basliklar basliklar;
    QByteArray govde;
    QHostAddress adres; // the caller
    bool post() const { return yontem == "POST"; }
};

struct Cevap {
    Durum durum = Durum::Ok;
    QByteArray tur; // Content-Type
    QByteArray govde;
    Basliklar basliklar;
    void baslikKoy(const QByteArray &ad, const QByteArray &deger);
};

// Text as it may stand in HTML, also inside a double-quoted attribute.
QString kacis(const QString &s);
// A whole page with the firm's frame; govde is HTML already.
QString sayfa(const QString &baslik, const QString &govde);
Cevap html(const QString &text, Durum code = Durum::Ok);

// Form fields of a urlencoded body, or of the query string for other methods.
QUrlQuery formAlanlari(const Istek &req);
QString alan(const QUrlQuery &q, const char *name);
// A request header by its name, in any case; empty when absent.
QByteArray baslik(const Istek &req, const QByteArray &ad);

// The short page of a failure, 500.
Cevap hataCevabi();
// Runs a page that uses the database: a failure there answers 500 with a short page instead
// of leaving the server's thread with an exception.
Cevap korumali(const Gunluk &gunluk, const std::function<Cevap()> &fn);

} // namespace server::web
