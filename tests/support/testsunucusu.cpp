/*
 * Runs the real remote methods behind a local net::Server that a test can steer. The registry hook
 * counts each call by lowercased method name and can throw a stored error message. The server's
 * fault callback turns a per-method Ariza into a transport fault. Counts, errors and faults share
 * m_mutex, because the server's worker threads read them while the test thread sets them.
 */
#include "testsunucusu.h"

#include "core/erisim.h"
#include "core/yontemkaydi.h"

#include "platform/net/server.h"

namespace testsupport {

namespace {

// "TServerMethods1.SepetVer2" -> "SepetVer2"; other command texts give an empty name.
QString yontemAdi(std::string_view komut)
{
    // Matches the prefix case-insensitively and lowercases the rest, so
    // "tservermethods1.SepetVer2" gives "sepetver2", the form in which every map key is stored.
    const QString text = QString::fromUtf8(komut.data(), qsizetype(komut.size()));
    const QString onek = QStringLiteral("TServerMethods1.");
    if (!text.startsWith(onek, Qt::CaseInsensitive))
        return {};
    return text.mid(onek.size()).toLower();
}

} // namespace

TestSunucusu::TestSunucusu(bool postgres)
    : m_db(postgres), m_veri(m_db.store()), m_yontemler(m_db.store()), m_registry(std::make_unique<net::MethodRegistry>())
{
    server::KayitSecenekleri kayit;
    kayit.kanca = [this](const std::string &yontem) {
        const QString ad = QString::fromStdString(yontem).toLower();
        std::lock_guard lock(m_mutex);
        // The call is counted before the error check, so a call answered with an injected error
        // still shows in cagriSayisi.
        ++m_cagrilar[ad];
        const auto it = m_hatalar.find(ad);
        if (it != m_hatalar.end())
            throw net::MethodError(it->second.toStdString());
    };
    server::yontemleriKaydet(*m_registry, m_yontemler, kayit);
    baslat();
}

TestSunucusu::~TestSunucusu()
{
    if (m_server)
        m_server->stop();
}

void TestSunucusu::baslat()
{
    net::ServerOptions opt;
    opt.address = "127.0.0.1";
    opt.port = m_port; // 0 the first time: any free port
    opt.threads = 16;
    opt.faults = [this](std::string_view request, std::string_view komut) {
        // Only execute requests are faulted; every other request gets Fault::None.
        if (request != "execute")
            return net::Fault::None;
        const QString ad = yontemAdi(komut);
        std::lock_guard lock(m_mutex);
        const auto it = m_arizalar.find(ad);
        if (it == m_arizalar.end())
            return net::Fault::None;
        switch (it->second) {
        case Ariza::Beklet: return net::Fault::Stall;
        case Ariza::Kopar: return net::Fault::Drop;
        case Ariza::YaridaKes: return net::Fault::DropMidReply;
        case Ariza::Bozuk: return net::Fault::Garbage;
        }
        return net::Fault::None;
    };
    m_server = std::make_unique<net::Server>(*m_registry, opt);
    m_server->start();
    // Keeps the port the server chose, so a restart through baglantilariReddet(false) listens on
    // the same one.
    m_port = m_server->port();
}

void TestSunucusu::baglantilariReddet(bool reddet)
{
    if (reddet) {
        // Dropping the server is what refuses connections; a second call with true finds it
        // already null and does nothing more.
        m_server.reset();
    } else if (!m_server) {
        baslat();
    }
}

void TestSunucusu::beklet(const QString &yontem)
{
    std::lock_guard lock(m_mutex);
    // A later fault on the same method replaces this one; faults and error messages live in
    // separate maps, so one method can have both.
    m_arizalar[yontem.toLower()] = Ariza::Beklet;
}

void TestSunucusu::kopar(const QString &yontem)
{
    std::lock_guard lock(m_mutex);
    m_arizalar[yontem.toLower()] = Ariza::Kopar;
}

void TestSunucusu::yaridaKes(const QString &yontem)
{
    std::lock_guard lock(m_mutex);
    m_arizalar[yontem.toLower()] = Ariza::YaridaKes;
}

void TestSunucusu::bozukYanit(const QString &yontem)
{
    std::lock_guard lock(m_mutex);
    m_arizalar[yontem.toLower()] = Ariza::Bozuk;
}

void TestSunucusu::hataVer(const QString &yontem, const QString &mesaj)
{
    std::lock_guard lock(m_mutex);
    m_hatalar[yontem.toLower()] = mesaj;
}

void TestSunucusu::hatalariTemizle()
{
    std::lock_guard lock(m_mutex);
    m_arizalar.clear();
    // Call counts are left as they are.
    m_hatalar.clear();
}

TSonucBilgisi TestSunucusu::girisYap(const QString &bilgisayarId)
{
    // BuyukGetir runs directly on the methods object, inside a call scope made from its guard, the
    // local host and the method name, so faults set on the server don't reach it.
    const server::erisim::CagriKapsami cagri(m_yontemler.bekci(), host(), "BuyukGetir");
    TSonucBilgisi s = m_yontemler.BuyukGetir(bilgisayarId);
    s.BILGISAYARID = bilgisayarId;
    return s;
}

int TestSunucusu::cagriSayisi(const QString &yontem) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_cagrilar.find(yontem.toLower());
    return it == m_cagrilar.end() ? 0 : it->second;
}

} // namespace testsupport
