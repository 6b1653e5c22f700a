#include "webside.h"

#include "pricing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

namespace server {

namespace {

QString kacis(const QString &s) { return s.toHtmlEscaped(); }

QString sayfa(const QString &baslik, const QString &govde)
{
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>%1</title><style>"
               "body{font-family:Tahoma,Arial,sans-serif;background:#EFEFEF;margin:0}"
               "header{background:#004080;color:#fff;padding:12px 20px;font-size:20px}"
               "main{padding:20px;max-width:720px}label{display:block;margin-top:8px;font-weight:bold}"
               "input,textarea{width:100%;padding:6px;box-sizing:border-box}"
               "button{margin-top:14px;padding:8px 24px;background:#004080;color:#fff;border:0}"
               "table{border-collapse:collapse}td{padding:4px 12px 4px 0}</style></head><body>"
               "<header>Kolvex Otomotiv</header><main><h2>%1</h2>%2</main></body></html>")
        .arg(kacis(baslik), govde);
}

QHttpServerResponse html(const QString &text, QHttpServerResponse::StatusCode code = QHttpServerResponse::StatusCode::Ok)
{
    return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), text.toUtf8(), code);
}

// Form fields of a urlencoded body or of the query string.
QUrlQuery formAlanlari(const QHttpServerRequest &req)
{
    if (req.method() == QHttpServerRequest::Method::Post) {
        QByteArray body = req.body();
        body.replace('+', ' ');
        return QUrlQuery(QString::fromUtf8(body));
    }
    return req.query();
}

QString alan(const QUrlQuery &q, const char *name)
{
    return q.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

const char *const kIstekAlanlari[][2] = {
    {"firmaadi", "Firma Adı"}, {"adres1", "Adres"},          {"adres2", "Adres2"},   {"ilce", "İlçe"},
    {"sehir", "Şehir"},        {"telefon", "Telefon"},       {"fax", "Fax"},         {"vd", "Vergi Dairesi"},
    {"vn", "Vergi No"},        {"yetkili", "Yetkili"},       {"kullaniciadi", "Kullanıcı Adı"},
    {"mail", "Mail"},          {"kargoambar", "Kargo Ambar"},
};

} // namespace

WebSitesi::WebSitesi(Store &store, QString kurulumKlasoru)
    : m_store(store), m_kurulumKlasoru(std::move(kurulumKlasoru)), m_http(std::make_unique<QHttpServer>())
{
    yollar();
}

WebSitesi::~WebSitesi() = default;

quint16 WebSitesi::dinle(const QHostAddress &adres, quint16 port)
{
    return m_http->listen(adres, port);
}

void WebSitesi::yollar()
{
    // The caller's address as plain text.
    m_http->route(QStringLiteral("/ip.php"), [](const QHttpServerRequest &req) {
        QHostAddress a = req.remoteAddress();
        bool v4 = false;
        const quint32 ip4 = a.toIPv4Address(&v4);
        const QString text = v4 ? QHostAddress(ip4).toString() : a.toString();
        return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8());
    });

    m_http->route(QStringLiteral("/formmailgonder.aspx"), [this](const QHttpServerRequest &req) {
        const QUrlQuery q = formAlanlari(req);
        const QString id = alan(q, "id").trimmed();
        if (req.method() == QHttpServerRequest::Method::Post) {
            QStringList eksik;
            for (const char *zorunlu : {"firmaadi", "adres1", "ilce", "sehir", "telefon", "yetkili", "kullaniciadi", "mail"})
                if (alan(q, zorunlu).trimmed().isEmpty())
                    eksik << QString::fromLatin1(zorunlu);
            if (!eksik.isEmpty())
                return html(sayfa(QStringLiteral("B2B Yeni Kullanıcı İstek"),
                                  QStringLiteral("<p>Lütfen zorunlu alanları doldurunuz: %1</p><p><a href=\"javascript:history.back()\">Geri</a></p>")
                                      .arg(kacis(eksik.join(QStringLiteral(", "))))),
                            QHttpServerResponse::StatusCode::BadRequest);
            m_store.transaction([&](QSqlDatabase &d) {
                run(d,
                    QStringLiteral("INSERT INTO giden_kutusu (tarih, tur, idsi, baslik, firmaadi, adres1, adres2, ilce,"
                                   " sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, mail, kargoambar, konu, kaynak)"
                                   " VALUES (?, 'istek', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'web')"),
                    {QDateTime::currentDateTime().toString(Qt::ISODate), id, QStringLiteral("B2B Yeni Kullanıcı İstek"),
                     alan(q, "firmaadi"), alan(q, "adres1"), alan(q, "adres2"), alan(q, "ilce"), alan(q, "sehir"),
                     alan(q, "telefon"), alan(q, "fax"), alan(q, "vd"), alan(q, "vn"), alan(q, "yetkili"),
                     alan(q, "kullaniciadi"), alan(q, "mail"), alan(q, "kargoambar"), alan(q, "mesaj")});
            });
            return html(sayfa(QStringLiteral("B2B Yeni Kullanıcı İstek"),
                              QStringLiteral("<p>İsteğiniz alınmıştır. Bilgisayar ID: <b>%1</b></p>"
                                             "<p>Hesabınız açıldığında size haber verilecektir.</p>")
                                  .arg(kacis(id))));
        }
        QString form = QStringLiteral("<p>Bilgisayar ID: <b>%1</b></p><form method=\"post\" action=\"formmailgonder.aspx\">"
                                      "<input type=\"hidden\" name=\"id\" value=\"%1\">")
                           .arg(kacis(id));
        for (const auto &f : kIstekAlanlari)
            form += QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" value=\"%3\">")
                        .arg(QString::fromLatin1(f[0]), QString::fromUtf8(f[1]),
                             kacis(QString::fromLatin1(f[0]) == QLatin1String("kullaniciadi") ? alan(q, "kullanici").trimmed()
                                                                                             : QString()));
        form += QStringLiteral("<label for=\"mesaj\">Mesaj</label><textarea id=\"mesaj\" name=\"mesaj\" rows=\"4\"></textarea>"
                               "<button type=\"submit\">Gönder</button></form>");
        return html(sayfa(QStringLiteral("B2B Yeni Kullanıcı İstek"), form));
    });

    // Demo payment page: shows what would be paid; no payment is taken.
    m_http->route(QStringLiteral("/tarvokart.html"), [](const QHttpServerRequest &req) {
        const QUrlQuery q = formAlanlari(req);
        if (req.method() == QHttpServerRequest::Method::Post)
            return html(sayfa(QStringLiteral("Sanal Pos"),
                              QStringLiteral("<p>Bu bir tanıtım sayfasıdır; ödeme alınmamıştır.</p>")));
        const QString govde =
            QStringLiteral("<table><tr><td>Cari No:</td><td><b>%1</b></td></tr><tr><td>Şube:</td><td>%2</td></tr>"
                           "<tr><td>Firma:</td><td><b>%3</b></td></tr><tr><td>Bakiye:</td><td><b>%4 TL</b></td></tr></table>"
                           "<form method=\"post\" action=\"tarvokart.html\"><label for=\"tutar\">Ödenecek Tutar</label>"
                           "<input id=\"tutar\" name=\"tutar\" value=\"%4\"><label for=\"kart\">Kart Numarası</label>"
                           "<input id=\"kart\" name=\"kart\" autocomplete=\"off\"><button type=\"submit\">Öde</button>"
                           "</form><p>Tanıtım sayfası: gerçek ödeme alınmaz.</p>")
                .arg(kacis(alan(q, "carino")), kacis(alan(q, "sube")), kacis(alan(q, "firmasi")), kacis(alan(q, "bakiye")));
        return html(sayfa(QStringLiteral("Sanal Pos ile Ödeme"), govde));
    });

    m_http->route(QStringLiteral("/exe/KolvexSetup.exe"), [this]() {
        if (m_kurulumKlasoru.isEmpty())
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        QFile f(QDir(m_kurulumKlasoru).filePath(QStringLiteral("KolvexSetup.exe")));
        if (!f.open(QIODevice::ReadOnly))
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), f.readAll());
    });

    m_http->route(QStringLiteral("/"), []() {
        return html(sayfa(QStringLiteral("Kolvex Otomotiv B2B"),
                          QStringLiteral("<p>Bayi sipariş sistemi sunucusu çalışıyor.</p>")));
    });
}

} // namespace server
