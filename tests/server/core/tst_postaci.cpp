// Delivery of the outbox: the mail an entry becomes, the sender against a small SMTP relay
// written here (refusals on demand), restarts, header injection, and where passwords may go.

#include "support/veriinsasi.h"

#include "core/postaci.h"
#include "core/tservermethods1.h"
#include "core/webside.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <sys/stat.h>
#include <mutex>

using namespace server;
using testsupport::GeciciVeritabani;
using testsupport::VeriInsasi;
using posta::ms;

namespace {

// An SMTP relay on 127.0.0.1: enough of the protocol for libcurl, refusals on demand, and a
// lifetime of its own so that a stuck test cannot keep it open.
class SmtpKuyusu : public QObject {
public:
    // The SMTP step that a queued refusal answers: MAIL FROM, RCPT TO, or the end of DATA.
    enum Adim { Mail, Rcpt, Veri };
    struct Mesaj {
        QByteArray kimden;
        QList<QByteArray> kime;
        QByteArray veri;
    };

    SmtpKuyusu()
    {
        // Every accepted connection is counted and kept in m_baglantilar. In silent mode it gets
        // no handlers and no greeting, so the client waits for a 220 that never comes.
        connect(&m_sunucu, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *s = m_sunucu.nextPendingConnection()) {
                ++baglantiSayisi;
                m_baglantilar[s] = {};
                if (sessiz)
                    continue;
                connect(s, &QTcpSocket::readyRead, this, [this, s]() { oku(s); });
                // On disconnect the socket leaves the map and is deleted later, not inside its own
                // signal.
                connect(s, &QTcpSocket::disconnected, this, [this, s]() {
                    m_baglantilar.erase(s);
                    s->deleteLater();
                });
                s->write("220 kuyu ESMTP\r\n");
            }
        });
        // A single-shot 120 s lifetime closes the listener and aborts every open connection,
        // whatever the test is doing.
        m_omur.setSingleShot(true);
        connect(&m_omur, &QTimer::timeout, this, [this]() { kapat(); });
        m_omur.start(120000);
        // Listening starts in the constructor, so url() is valid right after construction.
        ac();
    }

    ~SmtpKuyusu()
    {
        // Signals from each socket to this object are cut before deleting it, so the disconnect
        // handler cannot erase from the map being iterated.
        for (auto &b : m_baglantilar) {
            b.first->disconnect(this);
            delete b.first;
        }
    }

    // On the first call m_port is 0 and the system picks a free port, which is then stored;
    // reopening after kapat reuses that port, so a sender already configured with url() finds the
    // relay again.
    bool ac() { return m_sunucu.listen(QHostAddress::LocalHost, m_port) && (m_port = m_sunucu.serverPort()) > 0; }
    // Stops taking connections and aborts the open ones; ac can bring the relay back on the same
    // port.
    void kapat()
    {
        m_sunucu.close();
        for (auto &b : m_baglantilar)
            b.first->abort();
    }
    QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(m_port); }
    // The next `kere` times the step comes, it is answered with kod.
    void reddet(Adim a, int kod, int kere = 1)
    {
        for (int i = 0; i < kere; ++i)
            m_redler.append({a, kod});
    }

    QList<Mesaj> mesajlar;
    int denemeler = 0; // MAIL FROM commands
    int baglantiSayisi = 0;
    bool sessiz = false; // a relay that takes the connection and never answers

private:
    struct Baglanti {
        QByteArray tampon;
        bool veride = false;
        QByteArray veri;
        Mesaj m;
    };

    // Only the head of the queue is consulted. With [Veri 451] queued, a MAIL FROM gets 0 and the
    // queue is unchanged, so a refusal for a later step does not block earlier ones.
    int red(Adim a)
    {
        if (!m_redler.isEmpty() && m_redler.first().first == a)
            return m_redler.takeFirst().second;
        return 0;
    }

    // Appends to this connection's buffer and handles each complete CRLF line; an incomplete tail
    // stays buffered for the next read.
    void oku(QTcpSocket *s)
    {
        Baglanti &b = m_baglantilar[s];
        b.tampon += s->readAll();
        if (sessiz)
            return;
        qsizetype i;
        while ((i = b.tampon.indexOf("\r\n")) >= 0) {
            QByteArray satir = b.tampon.left(i);
            b.tampon.remove(0, i + 2);
            if (b.veride) {
                // A lone "." ends the data. A refusal queued for this step drops the message,
                // otherwise the message is stored and accepted.
                if (satir == ".") {
                    b.veride = false;
                    if (const int kod = red(Veri)) {
                        s->write(QByteArray::number(kod) + " olmaz\r\n");
                    } else {
                        b.m.veri = b.veri;
                        mesajlar << b.m;
                        s->write("250 2.0.0 kabul\r\n");
                    }
                    continue;
                }
                // Undoes dot-stuffing: a leading dot that the client added to a data line is
                // removed.
                if (satir.startsWith('.'))
                    satir.remove(0, 1);
                b.veri += satir + "\r\n";
                continue;
            }
            // Commands are matched in upper case, while arguments are taken from the original
            // line.
            const QByteArray buyuk = satir.toUpper();
            if (buyuk.startsWith("EHLO")) {
                s->write("250-kuyu\r\n250 8BITMIME\r\n");
            } else if (buyuk.startsWith("HELO")) {
                s->write("250 kuyu\r\n");
            } else if (buyuk.startsWith("MAIL FROM:")) {
                // denemeler counts every MAIL FROM, refused ones included, so it equals the number
                // of delivery attempts.
                ++denemeler;
                if (const int kod = red(Mail)) {
                    s->write(QByteArray::number(kod) + " olmaz\r\n");
                } else {
                    b.m = Mesaj{satir.mid(10).trimmed(), {}, {}};
                    s->write("250 2.1.0 tamam\r\n");
                }
            } else if (buyuk.startsWith("RCPT TO:")) {
                if (const int kod = red(Rcpt)) {
                    s->write(QByteArray::number(kod) + " olmaz\r\n");
                } else {
                    // Takes what follows the 8 characters of "RCPT TO:"; each accepted recipient
                    // is added to the list.
                    b.m.kime << satir.mid(8).trimmed();
                    s->write("250 2.1.5 tamam\r\n");
                }
            } else if (buyuk == "DATA") {
                b.veride = true;
                b.veri.clear();
                s->write("354 buyrun\r\n");
            } else if (buyuk == "RSET" || buyuk == "NOOP") {
                s->write("250 tamam\r\n");
            } else if (buyuk == "QUIT") {
                s->write("221 gule gule\r\n");
                s->disconnectFromHost();
                // After QUIT the rest of the buffer is ignored.
                return;
            } else {
                s->write("502 bilinmiyor\r\n");
            }
        }
    }

    QTcpServer m_sunucu;
    quint16 m_port = 0;
    QTimer m_omur;
    QList<QPair<Adim, int>> m_redler;
    std::map<QTcpSocket *, Baglanti> m_baglantilar;
};

// The log lines of a sender, written from its thread.
struct Gunluk {
    std::mutex mutex;
    QStringList satirlar;
    posta::Gunluk yazici()
    {
        return [this](const QString &s) {
            std::lock_guard<std::mutex> lock(mutex);
            satirlar << s;
        };
    }
    QString hepsi()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return satirlar.join(u'\n');
    }
};

posta::Ayarlar ayarlar(const SmtpKuyusu &k)
{
    // Short timings keep the tests quick: yenidenDenenir checks that no retry comes before
    // ilkBekleme's 300 ms, and yenidenBaslatma lowers it to 50 ms.
    posta::Ayarlar a;
    a.url = k.url();
    a.gonderen = QStringLiteral("b2b@kolvex.test");
    a.alici = QStringLiteral("siparis@kolvex.test");
    a.ilkBekleme = ms(300);
    a.enUzunBekleme = ms(1200);
    a.yoklama = ms(40);
    a.durmaPayi = ms(300);
    a.zamanAsimiSn = 20;
    return a;
}

// A received mail taken apart: its header fields (unfolded), subject decoded, body decoded.
struct Cozulmus {
    QList<QPair<QByteArray, QByteArray>> basliklar;
    QByteArray hamBaslik;
    QString govde;
    // Returns the first field with a case-insensitive name match, or an empty array when there is
    // none.
    QByteArray alan(const QByteArray &ad) const
    {
        for (const auto &b : basliklar)
            if (b.first.compare(ad, Qt::CaseInsensitive) == 0)
                return b.second;
        return {};
    }
};

// Decodes each UTF-8 base64 encoded word. The text before each word is trimmed, so the blank that
// folding leaves between adjacent words disappears; text after the last word is kept as it is. A
// plain "Merhaba" has no word and comes back whole.
QString kodluCoz(const QByteArray &deger)
{
    static const QRegularExpression kelime(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray r;
    qsizetype son = 0;
    const QString s = QString::fromLatin1(deger);
    auto it = kelime.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        r += s.mid(son, m.capturedStart() - son).trimmed().toLatin1();
        r += QByteArray::fromBase64(m.captured(1).toLatin1());
        son = m.capturedEnd();
    }
    r += s.mid(son).toLatin1();
    return QString::fromUtf8(r);
}

// The header ends at the first blank line. A line starting with a space or tab is appended, blank
// included, to the previous field, which unfolds it. The body is taken as base64 with its CRLFs
// removed.
Cozulmus coz(const QByteArray &ham)
{
    Cozulmus c;
    const qsizetype ayrim = ham.indexOf("\r\n\r\n");
    c.hamBaslik = ham.left(ayrim);
    for (const QByteArray &satir : c.hamBaslik.split('\n')) {
        const QByteArray s = satir.endsWith('\r') ? satir.chopped(1) : satir;
        if ((s.startsWith(' ') || s.startsWith('\t')) && !c.basliklar.isEmpty())
            c.basliklar.last().second += s;
        else
            c.basliklar.append({s.left(s.indexOf(':')), s.mid(s.indexOf(':') + 1).trimmed()});
    }
    QByteArray b64 = ham.mid(ayrim + 4);
    b64.replace("\r\n", "");
    c.govde = QString::fromUtf8(QByteArray::fromBase64(b64));
    return c;
}

// Runs one query and returns its single value.
QVariant deger(Store &s, const QString &sql, const QVariantList &p = {})
{
    QSqlDatabase d = s.db();
    return scalar(d, sql, p);
}

} // namespace

// Each test function, and each data row, gets a fresh database through init; cleanup drops its
// users before the database.
class TestPostaci : public QObject {
    Q_OBJECT

    std::unique_ptr<GeciciVeritabani> db;
    std::unique_ptr<VeriInsasi> v;
    std::unique_ptr<TServerMethods1> m;

    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

    // A mail from the client with every field given.
    int mail(const QString &id, const QString &baslik, const QString &firma, const QString &adres,
             const QString &konu, const QString &sifre = QStringLiteral("1234"))
    {
        return m->MailGonserCariNormal(id, baslik, firma, QStringLiteral("Atatürk Cd. 12"), QStringLiteral("Kat 2"),
                                       QStringLiteral("Çankaya"), QStringLiteral("Ankara"),
                                       QStringLiteral("0312 111 22 33"), QStringLiteral("0312 111 22 34"),
                                       QStringLiteral("Çankaya VD"), QStringLiteral("1234567890"),
                                       QStringLiteral("Ömer Güneş"), QStringLiteral("DEMO"), sifre, adres,
                                       QStringLiteral("Aras Kargo"), konu);
    }
    // A password-change request for the given computer ID carrying the new password.
    int sifreIstegi(const QString &id, const QString &yeniSifre)
    {
        return m->MailGonserCari(id, QStringLiteral("Şifre Değiştirme İsteği"), QStringLiteral("ŞİMŞEK MOTORLU ARAÇLAR"),
                                 {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("Ömer Güneş"), QStringLiteral("DEMO"),
                                 yeniSifre, QStringLiteral("omer@simsek.test"), {});
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (postgres() && GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
    }
    void init()
    {
        db = std::make_unique<GeciciVeritabani>(postgres());
        v = std::make_unique<VeriInsasi>(db->store());
        m = std::make_unique<TServerMethods1>(db->store());
    }
    void cleanup()
    {
        m.reset();
        v.reset();
        db.reset();
    }

    void virgulluMetin_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("satirlar");
        QTest::newRow("plain") << "bir,iki" << QStringList{"bir", "iki"};
        QTest::newRow("quoted with blank and comma") << "\"satır 1\",\"a, b\"" << QStringList{"satır 1", "a, b"};
        QTest::newRow("doubled quotes") << "\"dedi ki \"\"tamam\"\"\",son" << QStringList{"dedi ki \"tamam\"", "son"};
        QTest::newRow("empty lines") << "a,\"\",,b," << QStringList{"a", "", "", "b", ""};
        QTest::newRow("unquoted blank splits") << "  iki kelime " << QStringList{"iki", "kelime"};
        QTest::newRow("unterminated quote") << "\"açık kaldı" << QStringList{"açık kaldı"};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void virgulluMetin()
    {
        QFETCH(QString, metin);
        QFETCH(QStringList, satirlar);
        QCOMPARE(posta::virgulluMetin(metin), satirlar);
    }

    void bekleme_data()
    {
        // The wait doubles from the 5 s first wait: attempt n waits 5·2^(n−1) s, so attempt 7
        // waits 320 s, while attempt 8 would be 640 s and is capped at 600 s. Attempt 0 waits
        // nothing, and a huge attempt count must still give the cap rather than overflowing.
        QTest::addColumn<int>("deneme");
        QTest::addColumn<qint64>("saniye");
        QTest::newRow("none") << 0 << qint64(0);
        QTest::newRow("first") << 1 << qint64(5);
        QTest::newRow("second") << 2 << qint64(10);
        QTest::newRow("seventh") << 7 << qint64(320);
        QTest::newRow("capped") << 8 << qint64(600);
        QTest::newRow("no overflow") << 100000 << qint64(600);
    }
    void bekleme()
    {
        QFETCH(int, deneme);
        QFETCH(qint64, saniye);
        QCOMPARE(posta::bekleme(deneme, ms(5000), ms(600000)).count(), saniye * 1000);
    }

    // Encoded words: whole characters, at most 75 long, no raw line break, the text back.
    void kodluBaslik_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("beklenen");
        QTest::newRow("ascii") << "Merhaba" << "Merhaba";
        QTest::newRow("turkish, long") << QString(QStringLiteral("Şifre Değiştirme İsteği - ")).repeated(4)
                                       << QString(QStringLiteral("Şifre Değiştirme İsteği - ")).repeated(4);
        QTest::newRow("beyond the BMP") << QString(QStringLiteral("araç 🚗")).repeated(10)
                                        << QString(QStringLiteral("araç 🚗")).repeated(10);
        // Line breaks turn into blanks: "\r\n" gives two blanks and "\n" gives one, so no injected
        // field survives.
        QTest::newRow("line breaks") << "Konu\r\nBcc: x@y\nZ" << "Konu  Bcc: x@y Z";
        QTest::newRow("empty") << "" << "";
    }
    void kodluBaslik()
    {
        QFETCH(QString, metin);
        QFETCH(QString, beklenen);
        const QByteArray k = posta::kodluBaslik(metin);
        const QList<QByteArray> satirlar = k.split('\n');
        for (qsizetype i = 0; i < satirlar.size(); ++i) {
            QByteArray s = satirlar[i];
            // Every line but the last must end in CR, forming a CRLF fold; continuation lines
            // start with a blank.
            if (i + 1 < satirlar.size()) {
                QVERIFY(s.endsWith('\r'));
                s.chop(1);
            }
            if (i > 0)
                QVERIFY(s.startsWith(' '));
            QVERIFY(!s.contains('\r'));
            QVERIFY2(s.trimmed().size() <= 75, s.constData());
            // mid(10) drops the 10 characters of "=?UTF-8?B?" and chopped(2) drops the closing
            // "?="; each word must decode to valid UTF-8 by itself, so no character is split
            // across two words. Plain ASCII text leaves nothing to decode and passes.
            QVERIFY(QByteArray::fromBase64(s.trimmed().mid(10).chopped(2)).isValidUtf8());
        }
        QCOMPARE(kodluCoz(k), beklenen);
    }

    void kimlikDosyasi_data()
    {
        QTest::addColumn<QByteArray>("icerik");
        QTest::addColumn<int>("kip");
        QTest::addColumn<QString>("kullanici");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<QString>("hata");
        QTest::newRow("user:password") << QByteArray("relay:gizli:1\n") << 0600 << "relay" << "gizli:1" << "";
        QTest::newRow("two lines, CRLF") << QByteArray("relay\r\nçok gizli\r\n") << 0400 << "relay" << "çok gizli" << "";
        QTest::newRow("group may read") << QByteArray("relay:gizli\n") << 0640 << "" << "" << "chmod 600";
        QTest::newRow("others may read") << QByteArray("relay:gizli\n") << 0604 << "" << "" << "mode 0604";
        QTest::newRow("group may write") << QByteArray("relay:gizli\n") << 0620 << "" << "" << "chmod 600";
        QTest::newRow("no password") << QByteArray("relay\n") << 0600 << "" << "" << "user:password";
        QTest::newRow("empty") << QByteArray() << 0600 << "" << "" << "user:password";
    }
    void kimlikDosyasi()
    {
        QFETCH(QByteArray, icerik);
        QFETCH(int, kip);
        QFETCH(QString, kullanici);
        QFETCH(QString, sifre);
        QFETCH(QString, hata);
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("relay.txt"));
        QFile f(yol);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(icerik);
        f.close();
        // chmod sets the exact mode for the row, whatever the umask did at creation.
        QVERIFY(::chmod(QFile::encodeName(yol).constData(), mode_t(kip)) == 0);
        try {
            const posta::Kimlik k = posta::kimlikDosyasi(yol);
            QVERIFY2(hata.isEmpty(), "accepted");
            QCOMPARE(k.kullanici, kullanici);
            QCOMPARE(k.sifre, sifre);
        } catch (const std::runtime_error &e) {
            const QString mesaj = QString::fromUtf8(e.what());
            QVERIFY2(!hata.isEmpty() && mesaj.contains(hata), qPrintable(mesaj));
            // A refusal's message must not carry the password text.
            QVERIFY(!mesaj.contains(QStringLiteral("gizli")));
        }
        // A missing file is refused with the same exception type.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, posta::kimlikDosyasi(dir.filePath(QStringLiteral("yok"))));
    }

    // A mail and a request go out once each, as proper UTF-8 mails, and are marked sent.
    void teslimEdilir()
    {
        const auto mu = v->musteri(QStringLiteral("ŞİMŞEK MOTORLU ARAÇLAR"));
        QCOMPARE(mail(mu.bilgisayarId, QStringLiteral("Sipariş hakkında"), QStringLiteral("ŞİMŞEK MOTORLU ARAÇLAR"),
                      QStringLiteral("omer@simsek.test"),
                      QStringLiteral("Merhaba,\"iki kelime\",\"fren, balata\",\"\",\"dedi ki \"\"acil\"\"\"")),
                 1);
        QCOMPARE(sifreIstegi(mu.bilgisayarId, QStringLiteral("YeniŞifre9")), 1);

        SmtpKuyusu kuyu;
        Gunluk gunluk;
        {
            posta::Postaci postaci(db->store(), ayarlar(kuyu), gunluk.yazici());
            postaci.baslat();
            // The relay lives on this thread, so it only answers while QTRY or qWait spins the
            // event loop.
            QTRY_COMPARE_WITH_TIMEOUT(kuyu.mesajlar.size(), 2, 15000);
            // Later rounds send nothing again.
            QTest::qWait(300);
        }
        QCOMPARE(kuyu.mesajlar.size(), 2);
        // Two MAIL FROM commands for two messages means neither entry was attempted twice.
        QCOMPARE(kuyu.denemeler, 2);

        const SmtpKuyusu::Mesaj &ilk = kuyu.mesajlar[0];
        QCOMPARE(ilk.kimden, QByteArray("<b2b@kolvex.test>"));
        QCOMPARE(ilk.kime, QList<QByteArray>{"<siparis@kolvex.test>"});
        const Cozulmus c = coz(ilk.veri);
        // The subject is the title, " - ", and the firm, sent as encoded words.
        QCOMPARE(kodluCoz(c.alan("Subject")), QStringLiteral("Sipariş hakkında - ŞİMŞEK MOTORLU ARAÇLAR"));
        QVERIFY(c.alan("Subject").startsWith("=?UTF-8?B?"));
        QCOMPARE(c.alan("From"), QByteArray("Kolvex B2B <b2b@kolvex.test>"));
        QCOMPARE(c.alan("To"), QByteArray("<siparis@kolvex.test>"));
        QVERIFY(c.alan("Reply-To").endsWith("<omer@simsek.test>"));
        QCOMPARE(c.alan("MIME-Version"), QByteArray("1.0"));
        QCOMPARE(c.alan("Content-Type"), QByteArray("text/plain; charset=UTF-8"));
        QCOMPARE(c.alan("Content-Transfer-Encoding"), QByteArray("base64"));
        QVERIFY(QRegularExpression(QStringLiteral("^<giden-\\d+-[0-9a-f]+@kolvex\\.test>$"))
                    .match(QString::fromLatin1(c.alan("Message-ID")))
                    .hasMatch());
        QVERIFY(QDateTime::fromString(QString::fromLatin1(c.alan("Date")), Qt::RFC2822Date).isValid());
        // The body is decoded and split on CRLF, so each expected line must match a whole line.
        const QStringList govde = c.govde.split(QStringLiteral("\r\n"));
        for (const QString &satir :
             {QStringLiteral("Firma Adı        : ŞİMŞEK MOTORLU ARAÇLAR"), QStringLiteral("Adres            : Atatürk Cd. 12"),
              QStringLiteral("                 : Kat 2"), QStringLiteral("İlçe/Şehir       : Çankaya / Ankara"),
              QStringLiteral("Telefon          : 0312 111 22 33"), QStringLiteral("Fax              : 0312 111 22 34"),
              QStringLiteral("Vergi Dairesi/No : Çankaya VD / 1234567890"), QStringLiteral("Yetkili          : Ömer Güneş"),
              QStringLiteral("Kullanıcı Adı    : DEMO"), QStringLiteral("Mail             : omer@simsek.test"),
              QStringLiteral("Kargo Ambar      : Aras Kargo"),
              QString(QStringLiteral("Bilgisayar ID    : ") + mu.bilgisayarId),
              QStringLiteral("Cari No          : %1").arg(mu.carino)})
            QVERIFY2(govde.contains(satir), qPrintable(c.govde));
        // The comma text comes back as its lines.
        const qsizetype mesaj = govde.indexOf(QStringLiteral("Mesaj:"));
        // The message text follows the "Mesaj:" line, one line per comma item, with the empty
        // quoted item giving an empty line.
        QVERIFY(mesaj > 0);
        QCOMPARE(govde.mid(mesaj + 1, 5), (QStringList{QStringLiteral("Merhaba"), QStringLiteral("iki kelime"),
                                                       QStringLiteral("fren, balata"), QString(),
                                                       QStringLiteral("dedi ki \"acil\"")}));
        // A mail carries no password line.
        QVERIFY(!c.govde.contains(QStringLiteral("Şifre")));
        // The client's password "1234" must not end any body line.
        QVERIFY(!c.govde.contains(QStringLiteral("1234\r\n")));

        const Cozulmus istek = coz(kuyu.mesajlar[1].veri);
        QCOMPARE(kodluCoz(istek.alan("Subject")), QStringLiteral("Şifre Değiştirme İsteği - ŞİMŞEK MOTORLU ARAÇLAR"));
        QVERIFY(istek.govde.contains(QStringLiteral("Yeni Şifre       : YeniŞifre9\r\n")));

        // Both entries are marked sent after one attempt, with no error left.
        QCOMPARE(deger(db->store(), QStringLiteral("SELECT COUNT(*) FROM giden_kutusu WHERE gonderildi <> ''"
                                                    " AND deneme = 1 AND son_hata = ''")).toInt(),
                 2);
    }

    // A refusal anywhere in the dialogue, or a relay that is down, is retried after the wait;
    // the entry arrives once.
    void yenidenDenenir_data()
    {
        QTest::addColumn<int>("adim");
        QTest::addColumn<int>("kod");
        QTest::newRow("MAIL 421") << int(SmtpKuyusu::Mail) << 421;
        QTest::newRow("RCPT 550") << int(SmtpKuyusu::Rcpt) << 550;
        QTest::newRow("end of data 451") << int(SmtpKuyusu::Veri) << 451;
        QTest::newRow("end of data 554") << int(SmtpKuyusu::Veri) << 554;
        // -1 stands for no refusal but a closed listener, reopened once the first failure is
        // logged.
        QTest::newRow("relay down") << -1 << 0;
    }
    void yenidenDenenir()
    {
        QFETCH(int, adim);
        QFETCH(int, kod);
        const auto mu = v->musteri(QStringLiteral("ACME"));
        QCOMPARE(mail(mu.bilgisayarId, QStringLiteral("Konu"), QStringLiteral("ACME"), QString(), QStringLiteral("x")), 1);
        SmtpKuyusu kuyu;
        if (adim < 0)
            kuyu.kapat();
        else
            kuyu.reddet(SmtpKuyusu::Adim(adim), kod);
        Gunluk gunluk;
        posta::Postaci postaci(db->store(), ayarlar(kuyu), gunluk.yazici());
        QElapsedTimer t;
        t.start();
        postaci.baslat();
        // The first failure must be logged before the relay comes back.
        QTRY_VERIFY_WITH_TIMEOUT(gunluk.hepsi().contains(QStringLiteral("not delivered (attempt 1)")), 15000);
        if (adim < 0) {
            // Reopens on the same port, so the sender's configured URL reaches it.
            QVERIFY(kuyu.ac());
        }
        QTRY_COMPARE_WITH_TIMEOUT(kuyu.mesajlar.size(), 1, 15000);
        // The retry must wait at least ilkBekleme (300 ms) from the start.
        QVERIFY2(t.elapsed() >= 300, "retried before the wait");
        // A further wait before stopping, to catch a second delivery of the same entry.
        QTest::qWait(400);
        postaci.durdur();
        QCOMPARE(kuyu.mesajlar.size(), 1);
        // Two attempts, one failed and one delivered; the success clears the stored error.
        QCOMPARE(deger(db->store(), QStringLiteral("SELECT deneme FROM giden_kutusu")).toInt(), 2);
        QCOMPARE(deger(db->store(), QStringLiteral("SELECT son_hata FROM giden_kutusu")).toString(), QString());
        QVERIFY(!deger(db->store(), QStringLiteral("SELECT gonderildi FROM giden_kutusu")).toString().isEmpty());
    }

    // Entries wait across restarts, failed attempts included, and go out once after them.
    void yenidenBaslatma()
    {
        const auto mu = v->musteri(QStringLiteral("ACME"));
        QCOMPARE(mail(mu.bilgisayarId, QStringLiteral("Bir"), QStringLiteral("ACME"), QString(), QStringLiteral("x")), 1);
        QCOMPARE(sifreIstegi(mu.bilgisayarId, QStringLiteral("Yeni1")), 1);
        SmtpKuyusu kuyu;
        // 1000 refusals at the end of data, so every attempt during the first run fails.
        kuyu.reddet(SmtpKuyusu::Veri, 451, 1000);
        {
            posta::Postaci postaci(db->store(), ayarlar(kuyu));
            postaci.baslat();
            // MIN(deneme) ≥ 1 means every entry has been tried at least once.
            QTRY_VERIFY_WITH_TIMEOUT(
                deger(db->store(), QStringLiteral("SELECT MIN(deneme) FROM giden_kutusu")).toInt() >= 1, 15000);
        }
        // Objects built on the store are dropped before it is reopened, as a restart would do.
        m.reset();
        v.reset();
        db->yenidenAc();
        // Both entries survive the reopen, unsent and with their last error kept.
        QCOMPARE(deger(db->store(), QStringLiteral("SELECT COUNT(*) FROM giden_kutusu WHERE gonderildi = ''"
                                                    " AND son_hata <> ''")).toInt(),
                 2);
        QCOMPARE(kuyu.mesajlar.size(), 0);

        SmtpKuyusu kabul;
        posta::Ayarlar a = ayarlar(kabul);
        // The shorter wait lets the carried-over entries go out soon after the restart.
        a.ilkBekleme = ms(50);
        {
            posta::Postaci postaci(db->store(), a);
            postaci.baslat();
            QTRY_COMPARE_WITH_TIMEOUT(kabul.mesajlar.size(), 2, 15000);
        }
        // A second reopen after delivery: the sent entries must not go out again.
        db->yenidenAc();
        {
            posta::Postaci postaci(db->store(), a);
            postaci.baslat();
            QTest::qWait(400);
        }
        QCOMPARE(kabul.mesajlar.size(), 2);
        // Two MAIL FROM commands in total on the accepting relay: no entry was delivered twice.
        QCOMPARE(kabul.denemeler, 2);
    }

    // A line break in a subject, a firm or an address never starts a header of its own.
    void basliktaSatirSonu_data()
    {
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QString>("firma");
        QTest::addColumn<QString>("adres");
        QTest::newRow("subject CRLF") << "Konu\r\nBcc: x@y" << "ACME" << "a@acme.test";
        QTest::newRow("subject LF") << "Konu\nBcc: x@y" << "ACME" << "a@acme.test";
        QTest::newRow("subject CR") << "Konu\rBcc: x@y" << "ACME" << "a@acme.test";
        QTest::newRow("firm") << "Konu" << "ACME\r\nBcc: x@y" << "a@acme.test";
        QTest::newRow("reply address") << "Konu" << "ACME" << "a@acme.test\r\nBcc: x@y";
        QTest::newRow("two addresses") << "Konu" << "ACME" << "a@acme.test, x@y.test";
        QTest::newRow("address with a name") << "Konu" << "ACME" << "ACME <a@acme.test>";
    }
    void basliktaSatirSonu()
    {
        QFETCH(QString, baslik);
        QFETCH(QString, firma);
        QFETCH(QString, adres);
        const auto mu = v->musteri(QStringLiteral("ACME"));
        QCOMPARE(mail(mu.bilgisayarId, baslik, firma, adres, QStringLiteral("x")), 1);
        SmtpKuyusu kuyu;
        {
            posta::Postaci postaci(db->store(), ayarlar(kuyu));
            postaci.baslat();
            QTRY_COMPARE_WITH_TIMEOUT(kuyu.mesajlar.size(), 1, 15000);
        }
        // The only recipient stays the configured one; nothing injected adds another.
        QCOMPARE(kuyu.mesajlar[0].kime, QList<QByteArray>{"<siparis@kolvex.test>"});
        const Cozulmus c = coz(kuyu.mesajlar[0].veri);
        // Every line of the header is CRLF-ended: a field or its folded continuation.
        for (const QByteArray &satir : c.hamBaslik.split('\n'))
            QVERIFY(!satir.chopped(satir.endsWith('\r') ? 1 : 0).contains('\r'));
        QByteArrayList adlar;
        for (const auto &b : c.basliklar)
            adlar << b.first;
        // The exact fields in their order; a field made from an injected line would appear in this
        // list.
        QByteArrayList beklenen{"Date", "From", "To", "Reply-To", "Subject", "Message-ID", "MIME-Version",
                                "Content-Type", "Content-Transfer-Encoding"};
        // Reply-To is written only for one bare address; two addresses, a named address or one
        // containing a line break drop the field.
        const bool tekAdres = adres == QLatin1String("a@acme.test");
        if (!tekAdres)
            beklenen.removeAll("Reply-To");
        QCOMPARE(adlar, beklenen);
        QVERIFY(!c.hamBaslik.contains("Bcc"));
        const QString konu = kodluCoz(c.alan("Subject"));
        QVERIFY2(!konu.contains(u'\r') && !konu.contains(u'\n'), qPrintable(konu));
        // Injected text stays inside the subject, with its line break turned into a blank.
        if (baslik.contains(QLatin1String("Bcc")))
            QVERIFY(konu.contains(QStringLiteral("Bcc: x@y")));
    }

    // The card has no password; a mail keeps none; a request keeps its new one until delivered,
    // and none of them reaches the log or the outbox listing.
    void sifreler()
    {
        const auto mu = v->musteri(QStringLiteral("ACME"));
        // The card read carries no password, whether it is looked up by computer ID or by account
        // number with an unknown ID.
        QCOMPARE(m->MobilCariBilgisiGetir(0, mu.bilgisayarId).SIFRE, QString());
        QCOMPARE(m->MobilCariBilgisiGetir(mu.carino, QStringLiteral("YOK")).SIFRE, QString());
        QCOMPARE(mail(mu.bilgisayarId, QStringLiteral("Konu"), QStringLiteral("ACME"), QString(), QStringLiteral("x"),
                      QStringLiteral("EskiSifre77")),
                 1);
        QCOMPARE(sifreIstegi(mu.bilgisayarId, QStringLiteral("YeniSifre88")), 1);
        Store &s = db->store();
        // A mail row keeps no password; a request keeps its new one only until it is delivered,
        // checked after delivery below.
        QCOMPARE(deger(s, QStringLiteral("SELECT sifre FROM giden_kutusu WHERE tur = 'mail'")).toString(), QString());
        QCOMPARE(deger(s, QStringLiteral("SELECT sifre FROM giden_kutusu WHERE tur = 'istek'")).toString(),
                 QStringLiteral("YeniSifre88"));
        // The admin listing must not show a stored password.
        QVERIFY(!posta::gidenKutusuListesi(s).join(u'\n').contains(QStringLiteral("YeniSifre88")));

        SmtpKuyusu kuyu;
        // A single refusal makes the first delivery fail and be logged, then the retry delivers.
        kuyu.reddet(SmtpKuyusu::Veri, 451); // the failure's log line must not carry it either
        Gunluk gunluk;
        {
            posta::Postaci postaci(s, ayarlar(kuyu), gunluk.yazici());
            postaci.baslat();
            QTRY_COMPARE_WITH_TIMEOUT(kuyu.mesajlar.size(), 2, 15000);
        }
        QString teslim;
        for (const auto &mesaj : std::as_const(kuyu.mesajlar))
            teslim += coz(mesaj.veri).govde;
        QVERIFY(teslim.contains(QStringLiteral("YeniSifre88")));
        // The old password from the mail form reaches no mail.
        QVERIFY(!teslim.contains(QStringLiteral("EskiSifre77")));
        // After delivery no row keeps any password.
        QCOMPARE(deger(s, QStringLiteral("SELECT COUNT(*) FROM giden_kutusu WHERE sifre <> ''")).toInt(), 0);
        QVERIFY(gunluk.hepsi().contains(QStringLiteral("not delivered")));
        // The log must not hold the new password, not even from the failed attempt.
        QVERIFY(!gunluk.hepsi().contains(QStringLiteral("Sifre88")));
    }

    // A relay that takes the connection and never answers cannot hold the stop; the entry
    // stays unsent.
    void durdurmaSinirli()
    {
        const auto mu = v->musteri(QStringLiteral("ACME"));
        QCOMPARE(mail(mu.bilgisayarId, QStringLiteral("Konu"), QStringLiteral("ACME"), QString(), QStringLiteral("x")), 1);
        SmtpKuyusu kuyu;
        // A silent relay accepts the connection but never sends its greeting.
        kuyu.sessiz = true;
        posta::Postaci postaci(db->store(), ayarlar(kuyu));
        postaci.baslat();
        QTRY_COMPARE_WITH_TIMEOUT(kuyu.baglantiSayisi, 1, 15000);
        QElapsedTimer t;
        t.start();
        postaci.durdur();
        // Stopping must return within 3 s even though the configured timeout is 20 s.
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(deger(db->store(), QStringLiteral("SELECT gonderildi FROM giden_kutusu")).toString(), QString());
        QCOMPARE(kuyu.mesajlar.size(), 0);
    }

    // The admin's listing: one line per entry with state, attempts and last error, one line
    // each whatever the texts hold.
    void gidenKutusuListesi()
    {
        const auto mu = v->musteri(QStringLiteral("ACME"));
        // A title with CRLF and a firm with an escape sequence; the listing must still give one
        // printable line per entry.
        QCOMPARE(mail(mu.bilgisayarId, QStringLiteral("Fiyat\r\nsorusu"), QStringLiteral("ACME\x1b[31m"), QString(),
                      QStringLiteral("x")),
                 1);
        QCOMPARE(sifreIstegi(mu.bilgisayarId, QStringLiteral("Gizli42")), 1);
        // The states are set directly so that the listing shows one sent entry and one failed
        // entry.
        v->sql(QStringLiteral("UPDATE giden_kutusu SET gonderildi = '2024-05-02T10:16:00', deneme = 1 WHERE tur = 'mail'"));
        v->sql(QStringLiteral("UPDATE giden_kutusu SET deneme = 3, son_hata = 'Connection refused' WHERE tur = 'istek'"));
        const QStringList l = posta::gidenKutusuListesi(db->store());
        // Two entry lines and the summary line.
        QCOMPARE(l.size(), 3);
        QVERIFY(l[0].contains(QStringLiteral("mail (b2b)")));
        // The title's CRLF shows as two blanks.
        QVERIFY(l[0].contains(QStringLiteral("Fiyat  sorusu")));
        QVERIFY(l[0].contains(QStringLiteral("sent 2024-05-02T10:16:00")));
        QVERIFY(l[0].contains(QStringLiteral("1 attempt(s)")));
        QVERIFY(l[1].contains(QStringLiteral("istek (b2b)")));
        QVERIFY(l[1].contains(QStringLiteral("Şifre Değiştirme İsteği")));
        QVERIFY(l[1].contains(QStringLiteral("unsent")));
        QVERIFY(l[1].contains(QStringLiteral("3 attempt(s)")));
        QVERIFY(l[1].contains(QStringLiteral("last error: Connection refused")));
        QCOMPARE(l[2], QStringLiteral("2 entries, 1 unsent"));
        for (const QString &satir : l) {
            QVERIFY(!satir.contains(QStringLiteral("Gizli42")));
            // Every character must be printable or a tab, so the escape character from the firm
            // must not come through.
            for (const QChar c : satir)
                QVERIFY(c.unicode() >= 0x20 || c == u'\t');
        }
    }

    // The web side's request form fills the outbox too; its message is plain lines.
    void webIstegi()
    {
        WebSitesi web(db->store(), QString());
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/formmailgonder.aspx").arg(port)));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        QByteArray form;
        // Builds the urlencoded body by joining key=value pairs with '&' and percent-encoding each
        // value.
        for (const auto &[k, d] : std::initializer_list<std::pair<const char *, QString>>{
                 {"id", QStringLiteral("WEB-PC")}, {"firmaadi", QStringLiteral("ÇELİK OTO")},
                 {"adres1", QStringLiteral("Sanayi Sit.")}, {"ilce", QStringLiteral("Osmangazi")},
                 {"sehir", QStringLiteral("Bursa")}, {"telefon", QStringLiteral("0224")},
                 {"yetkili", QStringLiteral("Işık Ağa")}, {"kullaniciadi", QStringLiteral("CELIK")},
                 {"mail", QStringLiteral("isik@celik.test")}, {"mesaj", QStringLiteral("Merhaba, hesap\nistiyoruz")}})
            form += (form.isEmpty() ? "" : "&") + QByteArray(k) + '=' + QUrl::toPercentEncoding(d);
        QNetworkReply *r = nam.post(req, form);
        QSignalSpy bitti(r, &QNetworkReply::finished);
        // Waits for the reply; the form must be answered with 200 before the outbox is read.
        QVERIFY(bitti.wait(10000));
        QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        r->deleteLater();

        SmtpKuyusu kuyu;
        {
            posta::Postaci postaci(db->store(), ayarlar(kuyu));
            postaci.baslat();
            QTRY_COMPARE_WITH_TIMEOUT(kuyu.mesajlar.size(), 1, 15000);
        }
        const Cozulmus c = coz(kuyu.mesajlar[0].veri);
        // The subject is the fixed request title, " - ", and the firm.
        QCOMPARE(kodluCoz(c.alan("Subject")), QStringLiteral("B2B Yeni Kullanıcı İstek - ÇELİK OTO"));
        QVERIFY2(c.govde.contains(QStringLiteral("Yetkili          : Işık Ağa\r\n")), qPrintable(c.govde));
        // The form's message is kept as plain lines: its newline becomes CRLF and its comma stays,
        // unlike the comma text of a client mail.
        QVERIFY2(c.govde.contains(QStringLiteral("Mesaj:\r\nMerhaba, hesap\r\nistiyoruz\r\n")), qPrintable(c.govde));
    }
};

QTEST_GUILESS_MAIN(TestPostaci)
#include "tst_postaci.moc"
