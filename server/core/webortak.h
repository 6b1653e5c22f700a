#pragma once
// What the pages of the web side share: the page frame, escaping, and reading form fields.

#include <QHttpServerResponse>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QHttpServerRequest;

namespace server::web {

// A line for the server's log; empty when nothing is logged.
using Gunluk = std::function<void(const QString &)>;

// Text as it may stand in HTML, also inside a double-quoted attribute.
QString kacis(const QString &s);
// A whole page with the firm's frame; govde is HTML already.
QString sayfa(const QString &baslik, const QString &govde);
QHttpServerResponse html(const QString &text,
                         QHttpServerResponse::StatusCode code = QHttpServerResponse::StatusCode::Ok);

// Form fields of a urlencoded body, or of the query string for other methods.
QUrlQuery formAlanlari(const QHttpServerRequest &req);
QString alan(const QUrlQuery &q, const char *name);
// A request header by its name, in any case; empty when absent.
QByteArray baslik(const QHttpServerRequest &req, const QByteArray &ad);

// Runs a page that uses the database: a failure there answers 500 with a short page instead
// of leaving the event loop with an exception.
QHttpServerResponse korumali(const Gunluk &gunluk, const std::function<QHttpServerResponse()> &fn);

} // namespace server::web
