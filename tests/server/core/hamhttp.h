#pragma once
// HTTP over a raw socket for tests of the web side: a connection from a chosen local address,
// a request written as it is, the answer read until the server closes and split.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace hamhttp {

struct HamCevap {
    int durum = 0; // 0: the server closed without an answer
    QByteArray basliklar;
    QByteArray govde;
};

inline std::unique_ptr<QTcpSocket> baglan(quint16 port, const QHostAddress &kaynak = QHostAddress::LocalHost,
                                          const QHostAddress &hedef = QHostAddress::LocalHost)
{
    auto s = std::make_unique<QTcpSocket>();
    if (!s->bind(kaynak, 0))
        return {};
    s->connectToHost(hedef, port);
    if (!s->waitForConnected(5000))
        return {};
    return s;
}

// Reads until the server closes (or the time is up) and splits the answer.
inline HamCevap oku(QTcpSocket &s, int sureMs = 10000)
{
    QByteArray tum;
    QElapsedTimer t;
    t.start();
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < sureMs) {
        s.waitForReadyRead(50);
        tum += s.readAll();
    }
    tum += s.readAll();
    HamCevap c;
    const qsizetype son = tum.indexOf("\r\n\r\n");
    if (!tum.startsWith("HTTP/1.") || son < 0)
        return c;
    c.durum = tum.mid(9, 3).toInt();
    c.basliklar = tum.left(son);
    c.govde = tum.mid(son + 4);
    return c;
}

// One request, the connection closed after the answer.
inline HamCevap ham(quint16 port, const QByteArray &istek, const QHostAddress &kaynak = QHostAddress::LocalHost,
                    const QHostAddress &hedef = QHostAddress::LocalHost)
{
    auto s = baglan(port, kaynak, hedef);
    if (!s)
        return {};
    s->write(istek);
    s->waitForBytesWritten(5000);
    return oku(*s);
}

} // namespace hamhttp
