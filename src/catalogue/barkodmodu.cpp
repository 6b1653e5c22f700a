/*
 * Puts scanned barcodes into the cart one at a time. Okut queues each code, and siradakiniBaslat
 * takes the next entry and runs BarkoduIsle on a worker thread over a cloned connection.
 * sonucuIsle shows the result on the main thread and then starts the next entry, so only one scan
 * is in flight while m_calisiyor is set. BarkoduIsle adds one unit only when exactly one product
 * matches the code, and its BarkodOkumasi supplies both the message and the history line. When the
 * queue runs dry, the cart page is reloaded once if any scan succeeded.
 */
#include "barkodmodu.h"

#include "kodeslesmesi.h"

#include "platform/dataset/clientdataset.h"
#include "platform/services/services.h"
#include "remote/baglanti.h"
#include "remote/hatalar.h"
#include "remote/sonuclar.h"
#include "remote/tservermethods1client.h"
#include "remote/uzakcagri.h"
#include "session/async.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <memory>

namespace katalog {

namespace {

const QString kBaslik = QStringLiteral("Barkod Modu");

QString miktarYazi(double miktar)
{
    // Whole amounts show no decimals and others show two, in the current locale: 3.0 gives "3" and
    // 2.5 gives "2.50" with the locale's separator.
    return QLocale().toString(miktar, 'f', miktar == std::floor(miktar) ? 0 : 2);
}

} // namespace

QString BarkodOkumasi::mesaj() const
{
    switch (sonuc) {
    case OkumaSonucu::Eklendi:
        return QStringLiteral("Sepete eklendi: ") + adi + QStringLiteral(" (sepette ") + miktarYazi(miktar) +
               QStringLiteral(")");
    case OkumaSonucu::Artirildi:
        return QStringLiteral("Miktar artırıldı: ") + adi + QStringLiteral(" (sepette ") + miktarYazi(miktar) +
               QStringLiteral(")");
    case OkumaSonucu::Bulunamadi:
        return QStringLiteral("Bu barkoda ait ürün bulunamadı: ") + barkod;
    case OkumaSonucu::BirdenCok:
        return QStringLiteral("Bu barkod ") + QString::number(adaySayisi) +
               QStringLiteral(" ürüne ait, sepete eklenmedi: ") + barkod +
               QStringLiteral(" (ürünü stok listesinden seçiniz)");
    case OkumaSonucu::Reddedildi:
        return QStringLiteral("Ürün sepete eklenemedi ! ") + adi + QStringLiteral(" (") + barkod + QStringLiteral(")");
    case OkumaSonucu::BaglantiYok:
        return BaglantiKurulamiyorMetni() + QStringLiteral(" (") + barkod + QStringLiteral(")");
    // Hata falls through to the text after the switch, which also carries the error text.
    case OkumaSonucu::Hata:
        break;
    }
    return QStringLiteral("Barkod işlenemedi: ") + barkod + QStringLiteral(" — ") + hata;
}

QString BarkodOkumasi::satirMetni() const
{
    // Time and code on the first line, what became of the scan on the second.
    const QString basi = saat.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + barkod + QLatin1Char('\n');
    switch (sonuc) {
    case OkumaSonucu::Eklendi:
    case OkumaSonucu::Artirildi:
        return basi + adi + QStringLiteral("  × ") + miktarYazi(miktar);
    case OkumaSonucu::Bulunamadi:
        return basi + QStringLiteral("Bulunamadı");
    case OkumaSonucu::BirdenCok:
        return basi + QString::number(adaySayisi) + QStringLiteral(" ürüne ait, eklenmedi");
    case OkumaSonucu::Reddedildi:
        return basi + adi + QStringLiteral("  Eklenemedi");
    case OkumaSonucu::BaglantiYok:
        return basi + QStringLiteral("Bağlantı kurulamadı");
    case OkumaSonucu::Hata:
        break;
    }
    return basi + QStringLiteral("Hata");
}

// Runs on a worker thread, so it uses only the connection it is given and the record passed in,
// never the widgets.
BarkodOkumasi BarkoduIsle(TSQLConnection &klon, const TSonucBilgisi &sbilgi, const QString &barkod)
{
    BarkodOkumasi o;
    o.barkod = barkod;
    try {
        data::ClientDataSet stok;
        data::ClientDataSet sepet;
        const bool acildi = UzakCagri(klon, Acilis::Sessiz, [&](TServerMethods1Client &proxy) {
            TSonucBilgisi kopya;
            kopya.Kopyala(sbilgi);
            PaketiYukle(stok, proxy.StokAraGetir(barkod, kopya), klon.KodSayfasi);
            // Only exact matches on the barcode field count. No rows gives Bulunamadi, and two
            // rows give BirdenCok with adaySayisi 2, so nothing is added.
            const QList<int> satirlar = TamEslesenSatirlar(stok, barkod, KodAlanlari::Barkod);
            o.adaySayisi = int(satirlar.size());
            if (satirlar.size() != 1) {
                o.sonuc = satirlar.isEmpty() ? OkumaSonucu::Bulunamadi : OkumaSonucu::BirdenCok;
                return;
            }
            stok.MoveTo(satirlar.front());
            const int stokno = stok.FieldByName(QStringLiteral("STOK_STOKNO")).AsInteger();
            o.adi = stok.FieldByName(QStringLiteral("ADI")).AsString();

            // The cart as the server holds it now: the cart tab may be stale or never loaded.
            PaketiYukle(sepet, proxy.SepetVer2(sbilgi.CARINO), klon.KodSayfasi);
            // Always asks for one unit; k.artirildi tells an increase of an existing cart line
            // from a new line.
            const SepeteKoyma k = SepeteKoyCagrisi(proxy, sbilgi, sepet, stok, stokno, 1);
            const int cevap = k.cevap;
            o.sonuc = k.artirildi ? OkumaSonucu::Artirildi : OkumaSonucu::Eklendi;
            // Example: the cart held 2 and the server accepts (cevap 1), so miktar is k.yeni; any
            // other answer keeps k.onceki and turns the result into Reddedildi.
            o.miktar = cevap == 1 ? k.yeni : k.onceki;
            if (cevap != 1)
                o.sonuc = OkumaSonucu::Reddedildi;
        });
        // UzakCagri gives false when the connection cannot be opened; Sessiz is passed so no
        // message is shown for it.
        if (!acildi)
            o.sonuc = OkumaSonucu::BaglantiYok;
    } catch (const std::exception &e) {
        o.sonuc = OkumaSonucu::Hata;
        o.hata = SinifliHataMetni(e);
    } catch (...) {
        o.sonuc = OkumaSonucu::Hata;
    }
    return o;
}

TBarkodModu::TBarkodModu(const TKatalogBaglam &katalog, QLineEdit *araedit, QAbstractButton *dugme, QWidget *parent)
    : QWidget(parent), m_katalog(katalog), m_araedit(araedit), m_dugme(dugme)
{
    setObjectName(QStringLiteral("barkodPaneli"));
    setAccessibleName(kBaslik);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 4, 6, 4);

    m_baslik = new QLabel(kBaslik, this);
    m_baslik->setObjectName(QStringLiteral("barkodBasligi"));
    QFont f = m_baslik->font();
    f.setBold(true);
    f.setPixelSize(16);
    m_baslik->setFont(f);
    v->addWidget(m_baslik);

    barkodMesaji = new QLabel(QStringLiteral("Barkodu okutunuz."), this);
    barkodMesaji->setObjectName(QStringLiteral("barkodMesaji"));
    barkodMesaji->setAccessibleName(QStringLiteral("Son okutulan barkodun sonucu"));
    barkodMesaji->setWordWrap(true);
    barkodMesaji->setMinimumHeight(48);
    barkodMesaji->setMargin(6);
    barkodMesaji->setAutoFillBackground(true);
    QFont mf = barkodMesaji->font();
    mf.setBold(true);
    mf.setPixelSize(15);
    barkodMesaji->setFont(mf);
    v->addWidget(barkodMesaji);

    barkodListesi = new QListWidget(this);
    barkodListesi->setObjectName(QStringLiteral("barkodListesi"));
    barkodListesi->setAccessibleName(QStringLiteral("Okutulan barkodlar"));
    barkodListesi->setWordWrap(true);
    barkodListesi->setAlternatingRowColors(true);
    v->addWidget(barkodListesi, 1);

    barkodListeyiTemizle = new QPushButton(QStringLiteral("Listeyi Temizle"), this);
    barkodListeyiTemizle->setObjectName(QStringLiteral("barkodListeyiTemizle"));
    barkodListeyiTemizle->setAccessibleName(QStringLiteral("Okutulan barkod listesini temizle"));
    connect(barkodListeyiTemizle, &QPushButton::clicked, this, &TBarkodModu::ListeyiTemizle);
    v->addWidget(barkodListeyiTemizle);

    setTabOrder(barkodListesi, barkodListeyiTemizle);
    setFixedWidth(380);
    // The panel starts hidden and appears only through setAcik.
    setVisible(false);

    if (m_dugme) {
        // An object name that is already set is kept.
        if (m_dugme->objectName().isEmpty())
            m_dugme->setObjectName(QStringLiteral("barkodModu"));
        m_dugme->setText(kBaslik);
        m_dugme->setCheckable(true);
        // On is plain to see from across the counter.
        m_dugme->setStyleSheet(QStringLiteral("QToolButton:checked { background: #2E7D32; color: white;"
                                              " border: 1px solid #1B5E20; border-radius: 3px; }"));
        m_dugme->setShortcut(QKeySequence(Qt::Key_F9));
        m_dugme->setToolTip(QStringLiteral("Barkod Modu (F9): okutulan ürün sepete eklenir"));
        m_dugme->setAccessibleName(kBaslik);
        m_dugme->setAccessibleDescription(QStringLiteral("Açıkken okutulan barkodun ürünü sepete bir adet eklenir"));
        // The button and the panel stay in step through toggled, both for clicks and for F9.
        connect(m_dugme, &QAbstractButton::toggled, this, &TBarkodModu::setAcik);
    }
}

TBarkodModu::~TBarkodModu() = default;

void TBarkodModu::setAcik(bool acik)
{
    // setChecked emits toggled, which calls setAcik again with the same value. That inner call
    // does the work, and this call then stops at the m_acik check.
    if (m_dugme && m_dugme->isChecked() != acik)
        m_dugme->setChecked(acik); // comes back here through toggled
    if (m_acik == acik)
        return;
    m_acik = acik;
    setVisible(acik);
    if (m_araedit) {
        if (acik) {
            // The box's own hint is saved on opening and restored on closing.
            m_eskiIpucu = m_araedit->placeholderText();
            m_araedit->setPlaceholderText(QStringLiteral("Barkodu okutunuz"));
        } else {
            m_araedit->setPlaceholderText(m_eskiIpucu);
        }
        // The box is focused and its text selected so the next scan replaces whatever it holds.
        if (m_araedit->isEnabled()) {
            m_araedit->selectAll();
            m_araedit->setFocus();
        }
    }
    Q_EMIT acikDegisti(acik);
}

void TBarkodModu::KutudanOkut()
{
    if (!m_araedit)
        return;
    const QString metin = m_araedit->text();
    // The box is emptied and focused before the lookup starts, so the next scan can go in while
    // this one is still queued.
    m_araedit->clear();
    m_araedit->setFocus();
    Okut(metin);
}

void TBarkodModu::Okut(const QString &barkod)
{
    const QString b = barkod.trimmed();
    if (b.isEmpty())
        return;
    // Each entry carries the code, the time of the scan and m_katalog.sbilgi as it is at this
    // moment.
    m_kuyruk.enqueue({b, services::current().now().time(), m_katalog.sbilgi});
    basligiYaz();
    // While a scan is running, the new entry waits; sonucuIsle starts it later.
    if (!m_calisiyor)
        siradakiniBaslat();
}

void TBarkodModu::siradakiniBaslat()
{
    if (m_kuyruk.isEmpty()) {
        basligiYaz();
        // The cart tab is reloaded once per run of the queue, and only when some scan changed the
        // cart.
        if (m_sepetDegisti && m_katalog.sepet) {
            m_sepetDegisti = false;
            m_katalog.sepet->SepetiYukle();
        }
        Q_EMIT kuyrukBitti();
        return;
    }
    const Bekleyen b = m_kuyruk.dequeue();
    m_calisiyor = true;
    basligiYaz();
    // Each scan gets its own clone of the connection for the worker thread.
    std::shared_ptr<TSQLConnection> klon = m_katalog.bagc.Clone();
    auto okuma = std::make_shared<BarkodOkumasi>();
    QPointer<TBarkodModu> self(this);
    Async([klon, b, okuma] {
        *okuma = BarkoduIsle(*klon, b.sbilgi, b.barkod);
        // The time of the scan replaces whatever BarkoduIsle left in saat, so the list shows when
        // the code was read.
        okuma->saat = b.saat;
    })->Await([self, okuma] {
        // The QPointer drops the result if the panel was destroyed while the scan was running.
        if (self)
            self->sonucuIsle(*okuma);
    });
}

void TBarkodModu::sonucuIsle(const BarkodOkumasi &okuma)
{
    m_calisiyor = false;
    m_okumalar.append(okuma);
    if (okuma.basarili())
        m_sepetDegisti = true;

    const QString mesaj = okuma.mesaj();
    auto *item = new QListWidgetItem(okuma.satirMetni());
    const QString erisim = okuma.saat.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(", barkod ") + okuma.barkod +
                           QStringLiteral(": ") + mesaj;
    item->setData(Qt::AccessibleTextRole, erisim);
    item->setToolTip(mesaj);
    if (!okuma.basarili())
        item->setForeground(QColor(0xB0, 0x00, 0x00));
    // The newest scan goes to the top of the history list. Its accessible text adds the time and
    // the code to the message, and failed scans get a separate text colour.
    barkodListesi->insertItem(0, item);
    barkodListesi->setCurrentRow(0, QItemSelectionModel::NoUpdate);

    barkodMesaji->setText(mesaj);
    QPalette p = barkodMesaji->palette();
    p.setColor(QPalette::Window, okuma.basarili() ? QColor(0xD8, 0xF2, 0xD8) : QColor(0xF8, 0xD0, 0xD0));
    p.setColor(QPalette::WindowText, okuma.basarili() ? QColor(0x10, 0x50, 0x10) : QColor(0x90, 0x00, 0x00));
    barkodMesaji->setPalette(p);

    // Success and failure get different system sounds and label colours.
    services::current().beep(okuma.basarili() ? services::Beep::Asterisk : services::Beep::Hand);
    Q_EMIT okundu(okuma);
    // Each result starts the next queued scan, and this chain is what empties the queue.
    siradakiniBaslat();
}

void TBarkodModu::ListeyiTemizle()
{
    // Only the shown history is cleared; scans still waiting in the queue go on.
    barkodListesi->clear();
    m_okumalar.clear();
    barkodMesaji->setText(QStringLiteral("Barkodu okutunuz."));
    barkodMesaji->setPalette(QPalette());
    if (m_acik && m_araedit && m_araedit->isEnabled())
        m_araedit->setFocus();
}

void TBarkodModu::basligiYaz()
{
    // Waiting entries plus the one running: two queued and one in flight give "Barkod Modu (3
    // işleniyor)".
    const int bekleyen = int(m_kuyruk.size()) + (m_calisiyor ? 1 : 0);
    if (bekleyen == 0) {
        m_baslik->setText(kBaslik);
        return;
    }
    const QString baslik = kBaslik + QStringLiteral(" (") + QString::number(bekleyen) + QStringLiteral(" işleniyor)");
    m_baslik->setText(baslik);
}

} // namespace katalog
