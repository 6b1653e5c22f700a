#include "platform/imza/imza.h"

#include <QTest>

class TestImza : public QObject {
    Q_OBJECT
    imza::AnahtarCifti m_cift;
    imza::AnahtarCifti m_baska;

private Q_SLOTS:
    void initTestCase()
    {
        m_cift = imza::yeniAnahtarCifti();
        m_baska = imza::yeniAnahtarCifti();
        QVERIFY(m_cift.ozelPem.startsWith("-----BEGIN PRIVATE KEY-----"));
        QVERIFY(m_cift.acikPem.startsWith("-----BEGIN PUBLIC KEY-----"));
        QCOMPARE(m_cift.acikHam.size(), imza::kAcikAnahtarBoyu);
        QVERIFY(m_cift.acikHam != m_baska.acikHam);
        QCOMPARE(imza::acikAnahtarVer(m_cift.ozelPem), m_cift.acikHam);
    }

    // Only the signature of exactly these bytes under this key verifies.
    void verify_data()
    {
        QTest::addColumn<QByteArray>("veri");
        QTest::addColumn<int>("bozulan"); // 0 none, 1 a data byte, 2 a signature byte, 3 other key, 4 short signature
        QTest::addColumn<bool>("gecerli");
        const QByteArray kurulum = QByteArray("MZ\x90\x00setup", 9).repeated(1000);
        QTest::newRow("good") << kurulum << 0 << true;
        QTest::newRow("empty file, good") << QByteArray() << 0 << true;
        QTest::newRow("flipped data byte") << kurulum << 1 << false;
        QTest::newRow("flipped signature byte") << kurulum << 2 << false;
        QTest::newRow("other key") << kurulum << 3 << false;
        QTest::newRow("short signature") << kurulum << 4 << false;
    }
    void verify()
    {
        QFETCH(QByteArray, veri);
        QFETCH(int, bozulan);
        QFETCH(bool, gecerli);
        QByteArray imzaBaytlari = imza::imzala(
            m_cift.ozelPem, reinterpret_cast<const unsigned char *>(veri.constData()), std::size_t(veri.size()));
        QCOMPARE(imzaBaytlari.size(), imza::kImzaBoyu);
        QByteArray anahtar = m_cift.acikHam;
        switch (bozulan) {
        case 1: veri[veri.size() / 2] = char(veri[veri.size() / 2] ^ 1); break;
        case 2: imzaBaytlari[10] = char(imzaBaytlari[10] ^ 0x80); break;
        case 3: anahtar = m_baska.acikHam; break;
        case 4: imzaBaytlari.chop(1); break;
        default: break;
        }
        QCOMPARE(imza::dogrula(anahtar, veri, imzaBaytlari), gecerli);
    }

    // The installation settings take the key as one line: the raw key or the PEM body, or the
    // PEM text itself; anything else is no key.
    void publicKeyText_data()
    {
        QTest::addColumn<QByteArray>("metin");
        QTest::addColumn<bool>("anahtar");
        QByteArray govde = m_cift.acikPem;
        govde.replace("-----BEGIN PUBLIC KEY-----", "").replace("-----END PUBLIC KEY-----", "").replace("\n", "");
        QTest::newRow("raw base64") << imza::acikAnahtarMetni(m_cift.acikHam) << true;
        QTest::newRow("raw base64 with blanks") << " " + imza::acikAnahtarMetni(m_cift.acikHam) + " \r\n" << true;
        QTest::newRow("pem body") << govde << true;
        QTest::newRow("pem") << m_cift.acikPem << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("31 bytes") << m_cift.acikHam.left(31).toBase64() << false;
        QTest::newRow("not base64") << QByteArray("ed25519:abc!") << false;
        QTest::newRow("private key pem") << m_cift.ozelPem << false;
        QTest::newRow("pem body cut") << govde.left(40) << false;
        QTest::newRow("pem body and junk") << QByteArray(govde + "AAAA") << false;
    }
    void publicKeyText()
    {
        QFETCH(QByteArray, metin);
        QFETCH(bool, anahtar);
        QCOMPARE(imza::acikAnahtarCoz(metin), anahtar ? m_cift.acikHam : QByteArray());
    }

    void badPrivateKey_data()
    {
        QTest::addColumn<QByteArray>("pem");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("public key") << m_cift.acikPem;
        QTest::newRow("garbage") << QByteArray("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    }
    void badPrivateKey()
    {
        QFETCH(QByteArray, pem);
        const unsigned char veri[] = {1, 2, 3};
        QVERIFY_THROWS_EXCEPTION(imza::Hata, imza::imzala(pem, veri, sizeof veri));
        QVERIFY_THROWS_EXCEPTION(imza::Hata, imza::acikAnahtarVer(pem));
    }
};

QTEST_GUILESS_MAIN(TestImza)
#include "tst_imza.moc"
