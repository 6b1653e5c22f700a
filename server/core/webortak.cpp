/*
 * Shared pieces of the web pages: HTML escaping, the common page frame, building answers, reading
 * form fields and headers, and turning a page's exception into a 500 page. Pages build their body,
 * wrap it with sayfa and return it through html; korumali runs a page that uses the database so
 * that an exception becomes hataCevabi's page plus a log line.
 */
#include "webortak.h"

#include <exception>

namespace server::web {

QString kacis(const QString &s) { return s.toHtmlEscaped(); }

QString sayfa(const QString &baslik, const QString &govde)
{
    // The title is escaped here and used twice through %1; govde goes in as it stands, so the
    // caller must escape any text inside it. Both placeholders are filled in one arg call, so a %2
    // within the title is not replaced by the body.
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>%1</title><style>"
               "body{font-family:Tahoma,Arial,sans-serif;background:#EFEFEF;margin:0}"
               "header{background:#004080;color:#fff;padding:12px 20px;font-size:20px}"
               "main{padding:20px;max-width:720px}label{display:block;margin-top:8px;font-weight:bold}"
               "input,textarea{width:100%;padding:6px;box-sizing:border-box}"
               "input[type=checkbox]{width:auto;margin-right:6px}label.kutu{font-weight:normal}"
               ".ikili{display:flex;gap:8px}"
               ".test{background:#FFF3C4;border:1px solid #E0B000;padding:8px 12px}"
               ".hata{background:#FBE3E3;border:1px solid #C00000;color:#900000;padding:8px 12px}"
               "button{margin-top:14px;padding:8px 24px;background:#004080;color:#fff;border:0}"
               "table{border-collapse:collapse}td{padding:4px 12px 4px 0}</style></head><body>"
               "<header>Kolvex Otomotiv</header><main><h2>%1</h2>%2</main></body></html>")
        .arg(kacis(baslik), govde);
}

// Overwrites the value of a header with the same name, compared without regard to case, so a name
// is never listed twice; otherwise appends it.
void Cevap::baslikKoy(const QByteArray &ad, const QByteArray &deger)
{
    for (auto &b : basliklar)
        if (b.first.compare(ad, Qt::CaseInsensitive) == 0) {
            b.second = deger;
            return;
        }
    basliklar.append({ad, deger});
}

Cevap html(const QString &text, Durum code)
{
    return Cevap{code, QByteArrayLiteral("text/html; charset=utf-8"), text.toUtf8(), {}};
}

QUrlQuery formAlanlari(const Istek &req)
{
    if (req.post()) {
        QByteArray body = req.govde;
        // In a urlencoded body '+' stands for a space and QUrlQuery does not turn it into one, so
        // it is replaced before parsing; an encoded %2B still decodes to a plus.
        body.replace('+', ' ');
        return QUrlQuery(QString::fromUtf8(body));
    }
    return req.sorgu;
}

QString alan(const QUrlQuery &q, const char *name)
{
    // FullyDecoded turns percent escapes back into characters; a missing field gives an empty
    // string.
    return q.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

QByteArray baslik(const Istek &req, const QByteArray &ad)
{
    // The first header of that name wins, with surrounding whitespace removed.
    for (const auto &h : req.basliklar)
        if (h.first.compare(ad, Qt::CaseInsensitive) == 0)
            return h.second.trimmed();
    return {};
}

Cevap hataCevabi()
{
    return html(sayfa(QStringLiteral("Hata"),
                      QStringLiteral("<p class=\"hata\">İşlem şu anda yapılamıyor; lütfen daha sonra yeniden "
                                     "deneyiniz.</p>")),
                Durum::InternalServerError);
}

Cevap korumali(const Gunluk &gunluk, const std::function<Cevap()> &fn)
{
    // Only std::exception is caught; anything else goes on to the caller. The failure's text goes
    // only to the optional log, never into the page.
    try {
        return fn();
    } catch (const std::exception &e) {
        if (gunluk)
            gunluk(QStringLiteral("web side: ") + QString::fromUtf8(e.what()));
        return hataCevabi();
    }
}

} // namespace server::web
