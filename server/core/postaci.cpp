/*
 * Delivers the outbox rows (table giden_kutusu) as plain-text mail through an SMTP relay using
 * libcurl. A Postaci owns a worker thread: calis loops, and each round (tur) reads up to 100
 * unsent rows whose next-try time has come. It builds each message with postaMetni and sends it
 * with gonder, then marks the row sent or schedules a retry with doubling waits. SoketKaydi
 * records every socket libcurl opens, so durdur can shut them down when the thread does not end
 * within its grace period. The free functions check the settings, read the credentials file, parse
 * comma text and list the outbox for an operator.
 */
#include "postaci.h"

#include "ortak.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace server::posta {

namespace {

// Milliseconds since the epoch, the same clock as the sonraki_deneme column.
qint64 simdiMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Text for one line: control characters (line breaks included) become blanks.
QString tekSatir(const QString &s)
{
    QString r = s;
    // Tab, CR, LF, DEL and the Unicode line and paragraph separators each become one blank, so the
    // length stays the same and no value can open a new header or body line.
    for (QChar &c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return r;
}

// The domain of an address, for the Message-ID.
QString alanAdi(const QString &adres)
{
    const qsizetype at = adres.lastIndexOf(u'@');
    // Without an '@' a fixed placeholder domain is used; lastIndexOf makes "a@b@c" give "c".
    return at < 0 ? QStringLiteral("kolvex.invalid") : adres.mid(at + 1);
}

// RFC 5322 date-time of a stored stamp (local time), now when it cannot be read.
QByteArray tarihBasligi(const QString &tarih)
{
    QDateTime t = zaman(tarih);
    if (!t.isValid())
        t = QDateTime::currentDateTime();
    // The offset in minutes becomes +HHMM: 180 gives "+0300", -330 gives "-0530".
    const int fark = t.offsetFromUtc() / 60;
    // The C locale keeps English day and month names whatever the system locale is.
    const QString r = QLocale::c().toString(t, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
                      QStringLiteral(" %1%2%3")
                          .arg(QChar(fark < 0 ? u'-' : u'+'))
                          .arg(std::abs(fark) / 60, 2, 10, QLatin1Char('0'))
                          .arg(std::abs(fark) % 60, 2, 10, QLatin1Char('0'));
    return r.toLatin1();
}

QString alanSatiri(const QString &etiket, const QString &deger)
{
    const QString d = tekSatir(deger).trimmed();
    // Labels are padded to 17 characters, so the colons line up (the longest label, "Vergi
    // Dairesi/No", has 16). An empty value leaves a bare colon.
    return etiket.leftJustified(17) + (d.isEmpty() ? QStringLiteral(":") : QString(QStringLiteral(": ") + d));
}

QString ikili(const QString &a, const QString &b)
{
    const QString x = tekSatir(a).trimmed();
    const QString y = tekSatir(b).trimmed();
    // When one side is empty no separator is added: ("Kadıköy", "") gives "Kadıköy".
    if (x.isEmpty() || y.isEmpty())
        return x + y;
    return x + QStringLiteral(" / ") + y;
}

// The mail body: lines joined with CRLF, with a final CRLF, the line ending SMTP uses.
QString govde(const GidenPosta &p)
{
    QStringList s;
    s << tekSatir(p.baslik).trimmed() << QString();
    s << alanSatiri(QStringLiteral("Firma Adı"), p.firmaadi);
    s << alanSatiri(QStringLiteral("Adres"), p.adres1);
    // The second address line appears, without a label, only when it is not blank.
    if (!p.adres2.trimmed().isEmpty())
        s << alanSatiri(QString(), p.adres2);
    s << alanSatiri(QStringLiteral("İlçe/Şehir"), ikili(p.ilce, p.sehir));
    s << alanSatiri(QStringLiteral("Telefon"), p.telefon);
    s << alanSatiri(QStringLiteral("Fax"), p.fax);
    s << alanSatiri(QStringLiteral("Vergi Dairesi/No"), ikili(p.vd, p.vn));
    s << alanSatiri(QStringLiteral("Yetkili"), p.yetkili);
    s << alanSatiri(QStringLiteral("Kullanıcı Adı"), p.kullaniciadi);
    // The password line appears only for "istek" entries that hold one; gonderildi blanks the
    // stored password once the relay accepts the entry.
    if (p.tur == QLatin1String("istek") && !p.sifre.isEmpty())
        s << alanSatiri(QStringLiteral("Yeni Şifre"), p.sifre);
    s << alanSatiri(QStringLiteral("Mail"), p.mail);
    s << alanSatiri(QStringLiteral("Kargo Ambar"), p.kargoambar);
    s << alanSatiri(QStringLiteral("Bilgisayar ID"), p.idsi);
    if (p.carino > 0)
        s << alanSatiri(QStringLiteral("Cari No"), QString::number(p.carino));
    const QDateTime t = zaman(p.tarih);
    s << alanSatiri(QStringLiteral("Tarih"), t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : p.tarih);
    // The client sends its memo as comma text, the web form as plain lines.
    QStringList mesaj;
    if (p.kaynak == QLatin1String("web")) {
        QString m = p.konu;
        m.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m.replace(u'\r', u'\n');
        mesaj = m.split(u'\n');
    } else {
        mesaj = virgulluMetin(p.konu);
    }
    // Trailing blank lines are dropped; when nothing else is left, the whole "Mesaj:" section is
    // left out.
    while (!mesaj.isEmpty() && mesaj.last().trimmed().isEmpty())
        mesaj.removeLast();
    if (!mesaj.isEmpty()) {
        s << QString() << QStringLiteral("Mesaj:");
        for (const QString &l : std::as_const(mesaj))
            s << tekSatir(l);
    }
    return s.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString konuSatiri(const GidenPosta &p)
{
    QString konu = tekSatir(p.baslik).trimmed();
    if (konu.isEmpty())
        konu = p.tur == QLatin1String("mail") ? QStringLiteral("B2B Mesaj") : QStringLiteral("B2B İstek");
    const QString firma = tekSatir(p.firmaadi).trimmed();
    if (!firma.isEmpty())
        konu += QStringLiteral(" - ") + firma;
    return konu;
}

QString sinirla(const QString &s, int n)
{
    // Keeps n characters and adds an ellipsis: sinirla("abcdef", 3) gives "abc…".
    return s.size() > n ? s.left(n) + QStringLiteral("…") : s;
}

// libcurl reads the message from here.
struct Okuyucu {
    QByteArray veri;
    qsizetype konum = 0;
};

// The libcurl read callback: it copies at most boy*adet bytes from the current position and moves
// the position on. It returns 0 once everything has been read, which ends the upload.
size_t oku(char *hedef, size_t boy, size_t adet, void *kullanici)
{
    auto *o = static_cast<Okuyucu *>(kullanici);
    const size_t n = std::min(boy * adet, size_t(o->veri.size() - o->konum));
    std::memcpy(hedef, o->veri.constData() + o->konum, n);
    o->konum += qsizetype(n);
    return n;
}

// Deleters, so that handles and recipient lists are freed on every way out, thrown errors
// included.
struct CurlSil {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListeSil {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

// An empty string when the settings can be used; otherwise the first problem found, worded for the
// command-line options.
QString ayarHatasi(const Ayarlar &a)
{
    const QUrl url(a.url, QUrl::StrictMode);
    const QString sema = url.scheme().toLower();
    // StrictMode rejects malformed URLs; the scheme is compared in lower case.
    if (!url.isValid() || (sema != QLatin1String("smtp") && sema != QLatin1String("smtps")) || url.host().isEmpty())
        return QStringLiteral("--smtp-url must be smtp://host:port or smtps://host:port");
    if (!url.userInfo().isEmpty())
        return QStringLiteral("--smtp-url must not hold a user or password; give them in --smtp-credentials");
    bool destekli = false;
    const curl_version_info_data *v = curl_version_info(CURLVERSION_NOW);
    // The scheme must appear in this libcurl build's protocol list; smtps, for example, is there
    // only when TLS support was built in.
    for (const char *const *p = v->protocols; p && *p; ++p)
        if (sema == QLatin1String(*p))
            destekli = true;
    if (!destekli)
        return QStringLiteral("this libcurl cannot send over %1").arg(sema);
    if (!tekAdres(a.gonderen))
        return QStringLiteral("--smtp-from must be a single address (name@domain)");
    if (!tekAdres(a.alici))
        return QStringLiteral("--mail-to must be a single address (name@domain)");
    return {};
}

Kimlik kimlikDosyasi(const QString &yol)
{
    const QByteArray yerel = QFile::encodeName(yol);
    struct stat st {};
    // stat follows links, so the checks apply to the file that would be read.
    if (::stat(yerel.constData(), &st) != 0)
        throw std::runtime_error("cannot read the credentials file " + yol.toStdString() + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error("the credentials file " + yol.toStdString() + " is not a plain file");
    // Any permission bit for group or others refuses the file: mode 0640 fails, 0600 and 0400
    // pass.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw std::runtime_error(QStringLiteral("the credentials file %1 is open to group or others (mode %2); "
                                                "let only its owner read it: chmod 600 %1")
                                     .arg(yol)
                                     .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                                     .toStdString());
    QFile f(yol);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the credentials file " + yol.toStdString());
    QStringList satirlar = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString &s : satirlar)
        if (s.endsWith(u'\r'))
            s.chop(1);
    // Blank lines are dropped, so a trailing newline does not change the line count.
    satirlar.removeIf([](const QString &s) { return s.trimmed().isEmpty(); });
    Kimlik k;
    if (satirlar.size() == 1) {
        // The first colon splits the line, so the password may itself hold colons. iki > 0 needs a
        // user before it. The user is trimmed; the password is kept exactly as written.
        const qsizetype iki = satirlar[0].indexOf(u':');
        if (iki > 0) {
            k.kullanici = satirlar[0].left(iki).trimmed();
            k.sifre = satirlar[0].mid(iki + 1);
        }
    } else if (satirlar.size() == 2) {
        k.kullanici = satirlar[0].trimmed();
        k.sifre = satirlar[1];
    }
    if (k.kullanici.isEmpty() || k.sifre.isEmpty())
        throw std::runtime_error("the credentials file " + yol.toStdString() +
                                 " must hold \"user:password\" on one line, or the user and the password on two");
    return k;
}

// Doubles the first wait once per earlier attempt, up to a cap: with ilk 30 s and enUzun 600 s,
// attempts 1, 2, 3 and 6 wait 30, 60, 120 and 600 s. The loop stops at the cap, so a large deneme
// cannot overflow.
ms bekleme(int deneme, ms ilk, ms enUzun)
{
    if (deneme < 1)
        return ms(0);
    ms b = ilk;
    for (int i = 1; i < deneme && b < enUzun; ++i)
        b *= 2;
    return std::min(b, enUzun);
}

// Splits comma text with double-quote quoting: `a, "b,""c""" ,` gives "a", `b,"c"` and "". Leading
// and trailing blanks around an item are skipped.
QStringList virgulluMetin(const QString &s)
{
    QStringList r;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Codes 1 to 0x20 count as blanks; NUL does not.
    auto bosluk = [&](qsizetype j) { return j < n && s[j].unicode() >= 1 && s[j].unicode() <= 0x20; };
    while (bosluk(i))
        ++i;
    while (i < n) {
        QString oge;
        if (s[i] == u'"') {
            ++i;
            while (i < n) {
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        oge += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                oge += s[i++];
            }
        } else {
            const qsizetype bas = i;
            // An unquoted item also ends at a blank, so "a b" gives the two items "a" and "b".
            while (i < n && s[i].unicode() > 0x20 && s[i] != u',')
                ++i;
            oge = s.mid(bas, i - bas);
        }
        r << oge;
        while (bosluk(i))
            ++i;
        if (i < n && s[i] == u',') {
            // A comma at the very end adds a last empty item; ",," gives three empty items.
            if (i + 1 == n)
                r << QString();
            do
                ++i;
            while (bosluk(i));
        }
    }
    return r;
}

QByteArray kodluBaslik(const QString &s)
{
    // Each word holds at most 45 bytes (60 in base64: 72 characters with its frame), whole
    // characters only.
    const QString metin = tekSatir(s);
    QList<QByteArray> kelimeler;
    QByteArray parca;
    const QList<uint> harfler = metin.toUcs4();
    for (const uint h : harfler) {
        const char32_t c = h;
        const QByteArray u = QString::fromUcs4(&c, 1).toUtf8();
        // A new word starts before 45 bytes would be passed, so a UTF-8 character is never split
        // between two words.
        if (parca.size() + u.size() > 45) {
            kelimeler << parca;
            parca.clear();
        }
        parca += u;
    }
    // Empty input still gives one empty encoded word.
    if (!parca.isEmpty() || kelimeler.isEmpty())
        kelimeler << parca;
    QByteArray r;
    for (const QByteArray &k : std::as_const(kelimeler)) {
        // Words are joined with CRLF and a space, a folded continuation of the same header.
        if (!r.isEmpty())
            r += "\r\n ";
        r += "=?UTF-8?B?" + k.toBase64() + "?=";
    }
    return r;
}

bool tekAdres(const QString &s)
{
    // A dot-atom local part, then a domain of at least two labels, each 1-63 letters, digits or
    // hyphens with no hyphen at either end. \A and \z anchor the whole text, so a trailing line
    // break fails.
    static const QRegularExpression adres(QStringLiteral(
        "\\A[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+\\z"));
    return s.size() <= 254 && adres.match(s).hasMatch();
}

QByteArray postaMetni(const GidenPosta &p, const QString &gonderen, const QString &alici)
{
    // The first 20 hex digits of SHA-256 over the row's fields joined by NUL characters, so every
    // retry of a row carries the same Message-ID.
    const QByteArray kimlik =
        QCryptographicHash::hash(QStringList{QString::number(p.sirano), p.tarih, p.baslik, p.firmaadi, p.konu}
                                     .join(QChar(0))
                                     .toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(20);
    QByteArray m;
    m += "Date: " + tarihBasligi(p.tarih) + "\r\n";
    m += "From: Kolvex B2B <" + gonderen.toLatin1() + ">\r\n";
    m += "To: <" + alici.toLatin1() + ">\r\n";
    const QString yanit = p.mail.trimmed();
    // Reply-To is added only when the row's mail is one valid address with no line break; the firm
    // name goes first as an encoded word on a folded line.
    if (!p.mail.contains(u'\r') && !p.mail.contains(u'\n') && tekAdres(yanit)) {
        const QString ad = tekSatir(p.firmaadi).trimmed();
        m += "Reply-To: " + (ad.isEmpty() ? QByteArray() : kodluBaslik(ad) + "\r\n ") + '<' + yanit.toLatin1() + ">\r\n";
    }
    m += "Subject: " + kodluBaslik(konuSatiri(p)) + "\r\n";
    m += "Message-ID: <giden-" + QByteArray::number(p.sirano) + '-' + kimlik + '@' + alanAdi(gonderen).toLatin1() +
         ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "\r\n";
    const QByteArray b64 = govde(p).toUtf8().toBase64();
    // The base64 body is cut into lines of 76 characters.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        m += b64.mid(i, 76) + "\r\n";
    return m;
}

// One tab-separated line per outbox row, oldest first, then a count line; a row is unsent while
// its gonderildi is empty.
QStringList gidenKutusuListesi(Store &store)
{
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d, QStringLiteral("SELECT sirano, tarih, tur, kaynak, baslik, firmaadi, gonderildi, deneme, son_hata"
                                        " FROM giden_kutusu ORDER BY sirano"));
    QStringList out;
    int bekleyen = 0;
    while (q.next()) {
        const QString gonderildi = q.value(6).toString();
        if (gonderildi.isEmpty())
            ++bekleyen;
        QString satir = QStringLiteral("%1\t%2\t%3 (%4)\t%5\t%6\t%7\t%8 attempt(s)")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                 sinirla(tekSatir(q.value(4).toString()), 60),
                                 sinirla(tekSatir(q.value(5).toString()), 60),
                                 gonderildi.isEmpty() ? QStringLiteral("unsent")
                                                      : QStringLiteral("sent ") + tekSatir(gonderildi))
                            .arg(q.value(7).toInt());
        const QString hata = q.value(8).toString();
        if (!hata.isEmpty())
            satir += QStringLiteral("\tlast error: ") + sinirla(tekSatir(hata), 200);
        out << satir;
    }
    out << QStringLiteral("%1 entries, %2 unsent").arg(out.size()).arg(bekleyen);
    return out;
}

// --- the sender ---

Postaci::Postaci(Store &store, Ayarlar ayarlar, Gunluk gunluk)
    : m_store(store), m_ayarlar(std::move(ayarlar)), m_gunluk(std::move(gunluk))
{
    // curl_global_init is not thread-safe, so call_once runs it exactly once per process, whatever
    // the number of Postaci objects.
    static std::once_flag bir;
    std::call_once(bir, []() { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Postaci::~Postaci()
{
    // Stops the thread, so calis never outlives the object it uses.
    durdur();
}

void Postaci::baslat()
{
    // Calling it again while the thread runs does nothing.
    if (m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dur = false;
        m_bitti = false;
    }
    // Clears the cut left by an earlier durdur, so that new connections can open.
    m_soketler.sifirla();
    m_thread = std::thread([this]() {
        calis();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // m_bitti is set under the lock and announced, so durdur's wait can end early.
            m_bitti = true;
        }
        m_cv.notify_all();
    });
}

void Postaci::durdur()
{
    if (!m_thread.joinable())
        return;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_dur = true;
        m_cv.notify_all();
        // Waits up to durmaPayi for the thread to finish; otherwise it shuts the open sockets, so
        // a blocked transfer fails and calis can return before join.
        if (!m_cv.wait_for(lock, m_ayarlar.durmaPayi, [this]() { return m_bitti; }))
            m_soketler.kes();
    }
    m_thread.join();
}

int SoketKaydi::ac(int aile, int tur, int protokol)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After kes new sockets are refused, so a cut transfer cannot reconnect until sifirla.
    if (m_kesildi)
        return -1;
    // SOCK_CLOEXEC keeps the socket out of any process started later with exec.
    const int s = ::socket(aile, tur | SOCK_CLOEXEC, protokol);
    if (s >= 0)
        m_soketler.insert(s);
    return s;
}

int SoketKaydi::kapat(int soket)
{
    // Under the lock, so that kes() never meets a number already given to another file.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_soketler.erase(soket);
    return ::close(soket);
}

void SoketKaydi::kes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kesildi = true;
    // shutdown, not close: the numbers still belong to libcurl, which closes them through kapat.
    for (const int s : m_soketler)
        ::shutdown(s, SHUT_RDWR);
}

void SoketKaydi::sifirla()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kesildi = false;
}

void Postaci::yaz(const QString &satir) const
{
    // With no log function set, log lines are dropped.
    if (m_gunluk)
        m_gunluk(satir);
}

void Postaci::calis()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The stop flag is checked before each round.
            if (m_dur)
                return;
        }
        try {
            tur();
        } catch (const std::exception &e) {
            yaz(QStringLiteral("outbox: ") + QString::fromUtf8(e.what()));
            // A failed round is logged and the store is asked to check its connection; the next
            // round comes after the usual wait.
            m_store.baglantiyiYokla();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        // Sleeps for yoklama between rounds; durdur wakes it at once.
        m_cv.wait_for(lock, m_ayarlar.yoklama, [this]() { return m_dur; });
    }
}

void Postaci::tur()
{
    std::vector<std::pair<GidenPosta, int>> sira;
    {
        QSqlDatabase d = m_store.db();
        // Only unsent rows whose next-try time has come, oldest first, at most 100 per round; the
        // rest wait for the next round.
        QSqlQuery q = run(d,
                          QStringLiteral("SELECT sirano, tarih, tur, idsi, baslik, firmaadi, adres1, adres2, ilce, sehir,"
                                         " telefon, fax, vd, vn, yetkili, kullaniciadi, sifre, mail, kargoambar, konu,"
                                         " kaynak, carino, deneme FROM giden_kutusu"
                                         " WHERE gonderildi = '' AND sonraki_deneme <= ? ORDER BY sirano LIMIT 100"),
                          {simdiMs()});
        while (q.next()) {
            GidenPosta p;
            int i = 0;
            p.sirano = q.value(i++).toInt();
            for (QString *alan : {&p.tarih, &p.tur, &p.idsi, &p.baslik, &p.firmaadi, &p.adres1, &p.adres2, &p.ilce,
                                  &p.sehir, &p.telefon, &p.fax, &p.vd, &p.vn, &p.yetkili, &p.kullaniciadi, &p.sifre,
                                  &p.mail, &p.kargoambar, &p.konu, &p.kaynak})
                *alan = q.value(i++).toString();
            p.carino = q.value(i++).toInt();
            const int deneme = q.value(i).toInt();
            // Rows the relay accepted but that could not be marked sent are skipped for the life
            // of this object.
            if (m_kabulEdilen.count(p.sirano) == 0)
                sira.emplace_back(std::move(p), deneme);
        }
    }
    if (sira.empty())
        return;
    // One handle for the round: the relay connection is reused, and QUIT goes out only after
    // the last entry has been marked.
    std::unique_ptr<CURL, CurlSil> curl(curl_easy_init());
    // A failed handle ends the round by throwing, and calis logs it.
    if (!curl)
        throw std::runtime_error("libcurl cannot start");
    for (const auto &[p, deneme] : sira) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The stop flag is checked between entries, so durdur does not have to wait for the
            // whole batch.
            if (m_dur)
                return;
        }
        QString hata;
        if (gonder(curl.get(), p, hata)) {
            gonderildi(p);
        } else {
            // The row's attempt count plus one becomes the new count and sets the wait.
            basarisiz(p, deneme + 1, hata);
            // A broken connection must not carry over to the next entry.
            curl.reset(curl_easy_init());
            // An exception thrown in basarisiz or here leaves the loop, and the remaining entries
            // wait for a later round.
            if (!curl)
                throw std::runtime_error("libcurl cannot start");
        }
    }
}

namespace {

// Only sockets for the main connection are made, through the registry; sockets asked for any other
// purpose are refused.
curl_socket_t soketAc(void *kayit, curlsocktype amac, curl_sockaddr *adres)
{
    if (amac != CURLSOCKTYPE_IPCXN)
        return CURL_SOCKET_BAD;
    const int s = static_cast<SoketKaydi *>(kayit)->ac(adres->family, adres->socktype, adres->protocol);
    return s < 0 ? CURL_SOCKET_BAD : s;
}

int soketKapat(void *kayit, curl_socket_t soket)
{
    return static_cast<SoketKaydi *>(kayit)->kapat(soket);
}

} // namespace

bool Postaci::gonder(void *handle, const GidenPosta &p, QString &hata)
{
    CURL *c = static_cast<CURL *>(handle);
    // Clears the previous entry's options but keeps the handle's open connection to the relay.
    curl_easy_reset(c);
    Okuyucu okuyucu{postaMetni(p, m_ayarlar.gonderen, m_ayarlar.alici)};
    const QByteArray url = m_ayarlar.url.toUtf8();
    const QByteArray kimden = '<' + m_ayarlar.gonderen.toUtf8() + '>';
    const QByteArray kime = '<' + m_ayarlar.alici.toUtf8() + '>';
    std::unique_ptr<curl_slist, ListeSil> alicilar(curl_slist_append(nullptr, kime.constData()));
    const QByteArray kullanici = m_ayarlar.kullanici.toUtf8();
    const QByteArray sifre = m_ayarlar.sifre.toUtf8();
    // libcurl writes its detailed error text here.
    char hataYeri[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, kimden.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, alicilar.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &oku);
    curl_easy_setopt(c, CURLOPT_READDATA, &okuyucu);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(okuyucu.veri.size()));
    // No signals are used for timeouts, as a program with several threads needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // 30 s to connect, zamanAsimiSn for the whole transfer.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, m_ayarlar.zamanAsimiSn);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, hataYeri);
    if (!kullanici.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, kullanici.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, sifre.constData());
        // The login never crosses the network in clear text.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    } else {
        // Without a login, TLS is used when the relay offers it, and plain text otherwise.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    }
    // The connections go through soketAc/soketKapat, so that a stop can cut them.
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &soketAc);
    // The registry lives as long as the Postaci, beyond this call.
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &m_soketler);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &soketKapat);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &m_soketler);

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return true;
    long kod = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &kod);
    QString metin = QString::fromUtf8(hataYeri).trimmed();
    // With an empty error buffer, the generic text for the code is used.
    if (metin.isEmpty())
        metin = QString::fromUtf8(curl_easy_strerror(rc));
    // The relay's reply code is added when there was one, as in "... (relay answered 550)"; the
    // result is one line of at most 400 characters.
    hata = sinirla(tekSatir(kod > 0 ? QStringLiteral("%1 (relay answered %2)").arg(metin).arg(kod) : metin), 400);
    return false;
}

void Postaci::gonderildi(const GidenPosta &p)
{
    // The relay has accepted the entry: record it before anything else, the request's password
    // going with it. A few tries, so that a busy database does not make it go out twice.
    for (int i = 0; i < 5; ++i) {
        // Tries five times, waiting 200, 400, 600 and 800 ms between them.
        try {
            m_store.transaction([&](QSqlDatabase &d) {
                run(d,
                    QStringLiteral("UPDATE giden_kutusu SET gonderildi = ?, deneme = deneme + 1, son_hata = '',"
                                   " sifre = '' WHERE sirano = ?"),
                    {simdi(), p.sirano});
            });
            yaz(QStringLiteral("outbox %1 delivered to %2").arg(p.sirano).arg(m_ayarlar.alici));
            return;
        } catch (const std::exception &e) {
            yaz(QStringLiteral("outbox %1 delivered but not marked yet: %2").arg(p.sirano).arg(QString::fromUtf8(e.what())));
            m_store.baglantiyiYokla();
            std::this_thread::sleep_for(ms(200 * (i + 1)));
        }
    }
    // Remembered in memory only, so tur skips this row until the process restarts.
    m_kabulEdilen.insert(p.sirano);
    yaz(QStringLiteral("outbox %1 delivered but could not be marked as sent; this server will not send it again,"
                       " mark it by hand before a restart")
            .arg(p.sirano));
}

void Postaci::basarisiz(const GidenPosta &p, int deneme, const QString &hata)
{
    // The wait comes from the new attempt count, so it doubles with each failure up to the cap.
    const ms b = bekleme(deneme, m_ayarlar.ilkBekleme, m_ayarlar.enUzunBekleme);
    // gonderildi = '' leaves a row untouched if it has been marked sent in the meantime. The next
    // try is now plus the wait in milliseconds.
    m_store.transaction([&](QSqlDatabase &d) {
        run(d,
            QStringLiteral("UPDATE giden_kutusu SET deneme = ?, son_hata = ?, sonraki_deneme = ?"
                           " WHERE sirano = ? AND gonderildi = ''"),
            {deneme, hata, simdiMs() + qint64(b.count()), p.sirano});
    });
    // The wait is logged in seconds, with a fraction.
    yaz(QStringLiteral("outbox %1 not delivered (attempt %2): %3; next attempt in %4 s")
            .arg(p.sirano)
            .arg(deneme)
            .arg(hata)
            .arg(double(b.count()) / 1000.0));
}

} // namespace server::posta
