#include "webside.h"

#include "sanalpos.h"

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

using web::alan;
using web::html;
using web::kacis;
using web::sayfa;

const char *const kIstekAlanlari[][2] = {
    {"firmaadi", "Firma Adı"}, {"adres1", "Adres"},          {"adres2", "Adres2"},   {"ilce", "İlçe"},
    {"sehir", "Şehir"},        {"telefon", "Telefon"},       {"fax", "Fax"},         {"vd", "Vergi Dairesi"},
    {"vn", "Vergi No"},        {"yetkili", "Yetkili"},       {"kullaniciadi", "Kullanıcı Adı"},
    {"mail", "Mail"},          {"kargoambar", "Kargo Ambar"},
};

} // namespace

WebSitesi::WebSitesi(Store &store, QString kurulumKlasoru, web::Gunluk gunluk)
    : m_store(store), m_kurulumKlasoru(std::move(kurulumKlasoru)), m_gunluk(std::move(gunluk)),
      m_odeme(std::make_unique<sanalpos::OdemeSayfasi>(store, m_gunluk)), m_http(std::make_unique<QHttpServer>())
{
    yollar();
}

WebSitesi::~WebSitesi() = default;

quint16 WebSitesi::dinle(const QHostAddress &adres, quint16 port)
{
    return m_http->listen(adres, port);
}

QHttpServerResponse WebSitesi::istekFormu(const QHttpServerRequest &req)
{
    const QUrlQuery q = web::formAlanlari(req);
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
        return web::korumali(m_gunluk, [&]() { return istekFormu(req); });
    });

    // The card payment page (test mode).
    m_http->route(QStringLiteral("/tarvokart.html"),
                  [this](const QHttpServerRequest &req) { return m_odeme->cevap(req); });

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
