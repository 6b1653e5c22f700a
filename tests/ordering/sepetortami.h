#pragma once
// Shared fixture of the ordering tests: an in-process server, the program's connection to it, a
// logged-in customer and the cart tab as the main window would create it.

#include "ordering/tsepetsayfasi.h"
#include "ordering/tsiparispaneli.h"
#include "session/ttoplampaneli.h"

#include "core/store.h"
#include "platform/grid/datagrid.h"
#include "platform/services/recorder.h"
#include "remote/baglanti.h"
#include "session/async.h"
#include "session/ortak.h"
#include "support/testsunucusu.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <memory>

class SepetOrtami {
public:
    SepetOrtami()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        bagc.SetParam(QStringLiteral("HostName"), sunucu.host());
        bagc.SetParam(QStringLiteral("Port"), QString::number(sunucu.port()));
        bagc.SetParam(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        m_bekleme = BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        UzakBildirimleriniKur();
    }
    ~SepetOrtami()
    {
        sayfa.reset();
        // The warning thread hands its answer to this thread, so keep the events flowing.
        for (int i = 0; i < 1000 && !waitForBackgroundWork(0); ++i)
            QTest::qWait(10);
        BaglantiBeklemesiAyarla(m_bekleme);
    }
    SepetOrtami(const SepetOrtami &) = delete;
    SepetOrtami &operator=(const SepetOrtami &) = delete;

    // A customer with these cart lines (stock code, quantity) logs in; lines are marked.
    void oturumAc(const std::vector<std::pair<QString, double>> &satirlar = {}, int musteriTipi = 3)
    {
        const auto m = sunucu.veri().musteri(QStringLiteral("YILDIZ OTO YEDEK PARÇA"), satirlar, musteriTipi);
        sbilgi = sunucu.girisYap(m.bilgisayarId);
        siranolar = m.sepetSatirlari;
    }

    // An invoice 90 days old, 30 days due and unpaid: the account has an overdue warning.
    void vadesiGecmisBorc()
    {
        sunucu.veri().hareket(sbilgi.CARINO, QDate::currentDate().addDays(-90), QStringLiteral("Fatura"), 500, 0, 30);
    }

    TSepetSayfasi &sayfaKur()
    {
        TSepetBaglami b{bagc, sbilgi};
        b.araedit = &araedit;
        b.basligiYaz = [this](int n) { baslik = QString::number(n) + QStringLiteral("=Sepet"); };
        sayfa = std::make_unique<TSepetSayfasi>(b);
        sayfa->resize(1342, 700);
        return *sayfa;
    }

    // Runs SQL on the server's database.
    QVariant sql(const QString &komut, const QVariantList &degerler = {})
    {
        return sunucu.veri().sql(komut, degerler);
    }

    // Delivery types in this order; their ids.
    QList<int> teslimTurleri(const QStringList &adlar)
    {
        QList<int> idler;
        for (const QString &ad : adlar)
            idler << sql(QStringLiteral("INSERT INTO teslim_turleri (adi, sira) VALUES (?, ?) RETURNING id"),
                         {ad, int(idler.size()) + 1})
                         .toInt();
        return idler;
    }
    // A cargo type with its firms (name, warning); its id.
    int kargoTuru(const QString &ad, const QList<QPair<QString, QString>> &firmalar)
    {
        const int id =
            sql(QStringLiteral("INSERT INTO kargo_turleri (adi, sira) VALUES (?, 1) RETURNING id"), {ad}).toInt();
        for (const auto &f : firmalar)
            sql(QStringLiteral("INSERT INTO kargo_firmalari (kargoturu, adi, uyari) VALUES (?, ?, ?) RETURNING sirano"),
                {id, f.first, f.second.isNull() ? QStringLiteral("") : f.second});
        return id;
    }

    // SEC of the cart lines on the server, in line order.
    QList<int> sunucuSecimleri()
    {
        const server::ResultTable t = sunucu.yontemler().SepetVer2(sbilgi.CARINO);
        QList<int> out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, QStringLiteral("SEC")).toInt();
        return out;
    }

    // Double-clicks the cell of a dataset row under the column of a field.
    void ciftTikla(int satir, const QString &alan)
    {
        grid::DataGrid &g = *sayfa->cxGrid2;
        QVERIFY(g.setFocusedRow(satir));
        QTableView *v = g.view();
        const QModelIndex idx = v->model()->index(v->currentIndex().row(), g.columnIndex(alan));
        v->scrollTo(idx);
        const QPoint p = v->visualRect(idx).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
    }

    QStringList toplamlar() const
    {
        const TToplamPaneli &p = *sayfa->Panel4->Panel6;
        return {p.aratoplaml->text(), p.indiriml->text(), p.nettutarl->text(), p.vergil->text(),
                p.geneltoplaml->text()};
    }

    void menuden(const char *ad)
    {
        sayfa->PopupMenu1->findChild<QAction *>(QLatin1String(ad))->trigger();
    }

    services::Recorder kayit;
    testsupport::TestSunucusu sunucu;
    TSQLConnection bagc;
    TSonucBilgisi sbilgi;
    std::vector<int> siranolar;
    QLineEdit araedit;
    QString baslik;
    std::unique_ptr<TSepetSayfasi> sayfa;

private:
    BaglantiBeklemesi m_bekleme;
};
