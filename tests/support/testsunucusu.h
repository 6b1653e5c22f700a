#pragma once
// An in-process kolvex-server for integration tests: the real remote methods on 127.0.0.1 with
// a port of its own, over a fresh temporary database, with faults to inject.

#include "veriinsasi.h"

#include "core/tservermethods1.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace net {
class MethodRegistry;
class Server;
} // namespace net

namespace testsupport {

class TestSunucusu {
public:
    explicit TestSunucusu(bool postgres = false);
    ~TestSunucusu();
    TestSunucusu(const TestSunucusu &) = delete;
    TestSunucusu &operator=(const TestSunucusu &) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }

    server::Store &store() { return m_db.store(); }
    VeriInsasi &veri() { return m_veri; }
    server::TServerMethods1 &yontemler() { return m_yontemler; }

    // Faults. A method name is the bare one ("SepetVer2"); each fault lasts until cleared.
    void baglantilariReddet(bool reddet); // stop listening / listen again on the same port
    void beklet(const QString &yontem);   // never answer the call
    void kopar(const QString &yontem);    // close the connection instead of answering
    void yaridaKes(const QString &yontem); // send half of the answer, then close
    void bozukYanit(const QString &yontem); // answer with a frame that is no reply
    void hataVer(const QString &yontem, const QString &mesaj); // answer with a server error
    void hatalariTemizle();

    // The login of the client on that computer from 127.0.0.1, as BuyukGetir over the wire does
    // it: the address is bound to its user, so his calls without a session record are answered.
    // The session record of that login.
    TSonucBilgisi girisYap(const QString &bilgisayarId);

    // Calls served so far, by bare method name.
    int cagriSayisi(const QString &yontem) const;

private:
    enum class Ariza { Beklet, Kopar, YaridaKes, Bozuk };
    void baslat();

    GeciciVeritabani m_db;
    VeriInsasi m_veri;
    server::TServerMethods1 m_yontemler;
    std::unique_ptr<net::MethodRegistry> m_registry;
    std::unique_ptr<net::Server> m_server;
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    std::map<QString, Ariza> m_arizalar;
    std::map<QString, QString> m_hatalar;
    std::map<QString, int> m_cagrilar;
};

} // namespace testsupport
