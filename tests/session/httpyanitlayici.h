#pragma once
// A scripted HTTP/1.1 responder on 127.0.0.1 for tests: each accepted connection takes the next
// scripted step (answer, close at once, or stay silent); the last step repeats.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class HttpYanitlayici : public QObject {
public:
    struct Adim {
        enum Tur { Yanit, Kapat, Sessiz } tur = Yanit;
        int durum = 200;
        QByteArray govde;
        bool uzunlukYok = false;   // no Content-Length: the body ends with the connection
        qint64 duyurulan = -1;     // announced length when it differs from the body
        qint64 bekletme = -1;      // bytes sent before holding until devam()
    };

    static Adim yanit(QByteArray govde, int durum = 200)
    {
        Adim a;
        a.govde = std::move(govde);
        a.durum = durum;
        return a;
    }
    static Adim kapat() { Adim a; a.tur = Adim::Kapat; return a; }
    static Adim sessiz() { Adim a; a.tur = Adim::Sessiz; return a; }

    HttpYanitlayici()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { oku(s); });
            }
        });
    }

    QList<Adim> adimlar;
    QList<QByteArray> istekler; // request heads as received
    int baglantiSayisi() const { return int(istekler.size()); }

    QUrl adres(const QString &yol) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(yol));
    }
    QString kok() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Sends the rest of a held answer.
    void devam()
    {
        if (m_bekleyen) {
            m_bekleyen->write(m_kalan);
            m_bekleyen->disconnectFromHost();
        }
        m_kalan.clear();
    }

private:
    void oku(QTcpSocket *s)
    {
        QByteArray &tampon = m_tamponlar[s];
        tampon += s->readAll();
        const qsizetype son = tampon.indexOf("\r\n\r\n");
        if (son < 0)
            return;
        istekler.append(tampon.left(son));
        tampon.clear();
        const Adim a = adimlar.isEmpty() ? yanit("") : adimlar.size() > 1 ? adimlar.takeFirst() : adimlar.first();
        if (a.tur == Adim::Kapat) {
            s->abort();
            return;
        }
        if (a.tur == Adim::Sessiz)
            return;
        QByteArray cevap = "HTTP/1.1 " + QByteArray::number(a.durum) + (a.durum < 300 ? " OK" : " Not Found")
            + "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (!a.uzunlukYok)
            cevap += "Content-Length: " + QByteArray::number(a.duyurulan >= 0 ? a.duyurulan : a.govde.size()) + "\r\n";
        cevap += "\r\n";
        if (a.bekletme >= 0) {
            s->write(cevap + a.govde.left(a.bekletme));
            m_bekleyen = s;
            m_kalan = a.govde.mid(a.bekletme);
            return;
        }
        s->write(cevap + a.govde);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_tamponlar;
    QPointer<QTcpSocket> m_bekleyen;
    QByteArray m_kalan;
};
