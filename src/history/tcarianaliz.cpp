/*
 * Shows an account analysis. It gives the balance on a chosen date, the open debt split into
 * due-date bands, twelve months of purchases and payments, and a step chart of the balance over
 * the year before the date. Yukle fetches the statement and the due days of open invoices on a
 * worker thread with a cloned connection. vadeleriGetir fetches only the due days still missing.
 * Both hand their results back through Await and end in calismaBitti. Hesapla recomputes every
 * view from m_hareketler, m_vadeler and the date alone, and m_calisan counts running loads, which
 * the refresh button and busy indicator follow.
 */
#include "tcarianaliz.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/formatfloat.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/theme.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"
#include "remote/uzakcagri.h"
#include "session/async.h"
#include "session/ortak.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Amounts use thousands grouping and two decimals, as the FormatFloat mask reads.
QString tutarYazi(double v) { return data::FormatFloat(QStringLiteral("#,###,##0.00"), v); }

// A balance as the statement shows it: the signed amount and its side.
QString bakiyeYazi(double v)
{
    // After trimming, a side made only of spaces counts as none, and the text is just the amount.
    const QString taraf = analiz::BakiyeTarafi(v).trimmed();
    const QString tutar = tutarYazi(v);
    return taraf.isEmpty() ? tutar : QString(tutar + QLatin1Char(' ') + taraf);
}

QString gunYazi(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The due days of an invoice: its first line's STOKHAR_VADE; 0 without lines.
int ilkSatirVadesi(TServerMethods1Client &p, int carino, int idno)
{
    // The invoice's lines are loaded in full only to read one field. A missing column or an
    // invoice with no lines yields 0.
    data::ClientDataSet f;
    SatirlariDoldur(p.FaturaGetir(carino, idno), f);
    const int vade = f.FieldIndex(QStringLiteral("STOKHAR_VADE"));
    if (vade < 0 || f.RecordCount() == 0)
        return 0;
    return f.value(0, vade).toInt();
}

QTableWidget *tabloKur(QWidget *parent, const char *ad, const QString &erisimAdi, const QStringList &basliklar)
{
    // Builds a read-only table with single, whole-row selection. Tab leaves the table instead of
    // moving between cells, so the dialog's tab order holds.
    auto *t = new QTableWidget(0, int(basliklar.size()), parent);
    t->setObjectName(QString::fromLatin1(ad));
    t->setAccessibleName(erisimAdi);
    t->setHorizontalHeaderLabels(basliklar);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setTabKeyNavigation(false);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->setAlternatingRowColors(true);
    return t;
}

void hucreYaz(QTableWidget *t, int satir, int sutun, const QString &yazi, bool sayi, bool kalin = false)
{
    // Each call makes a new item. setItem replaces any item already in the cell, so redrawing does
    // not pile items up.
    auto *h = new QTableWidgetItem(yazi);
    h->setTextAlignment(sayi ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter));
    if (kalin) {
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
    }
    t->setItem(satir, sutun, h);
}

} // namespace

TCariAnaliz::TCariAnaliz(const TGecmisBaglam &baglam, QWidget *owner)
    : QDialog(owner), m_baglam(baglam), m_carino(baglam.sbilgi.CARINO)
{
    setObjectName(QStringLiteral("carianaliz"));
    setWindowTitle(QStringLiteral("Cari Analiz"));
    setAccessibleName(QStringLiteral("Cari Analiz"));
    setFont(widgets::programFontPx(13));
    resize(1180, 720);

    auto *l = new QVBoxLayout(this);

    auto *ust = new QHBoxLayout;
    auto *tarihEtiketi = new QLabel(QStringLiteral("&Tarih"), this);
    tarihEtiketi->setObjectName(QStringLiteral("Label1"));
    // The date starts at today.
    Tarih = new QDateEdit(QDate::currentDate(), this);
    Tarih->setObjectName(QStringLiteral("Tarih"));
    Tarih->setAccessibleName(QStringLiteral("Analiz tarihi"));
    Tarih->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Tarih->setCalendarPopup(true);
    tarihEtiketi->setBuddy(Tarih);
    bakiyel = new QLabel(this);
    bakiyel->setObjectName(QStringLiteral("bakiyel"));
    bakiyel->setFont(widgets::programFontPx(15, true));
    bakiyel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gifanaliz = new widgets::BusyIndicator(this);
    gifanaliz->setObjectName(QStringLiteral("gifanaliz"));
    gifanaliz->setAccessibleName(QStringLiteral("Yükleniyor"));
    Yenile = new QPushButton(QStringLiteral("Yenile"), this);
    Yenile->setObjectName(QStringLiteral("Yenile"));
    Yenile->setAccessibleName(QStringLiteral("Ekstreyi yeniden yükle"));
    Yenile->setToolTip(QStringLiteral("Ekstreyi yeniden yükle (F5)"));
    ust->addWidget(tarihEtiketi);
    ust->addWidget(Tarih);
    ust->addSpacing(16);
    ust->addWidget(bakiyel, 1);
    ust->addWidget(gifanaliz);
    ust->addWidget(Yenile);
    l->addLayout(ust);

    auto *orta = new QHBoxLayout;
    auto *sol = new QVBoxLayout;
    auto *yasBaslik = new QLabel(QStringLiteral("Açık Bakiyenin Yaşlandırması (vadeye göre gün)"), this);
    yasBaslik->setObjectName(QStringLiteral("Label2"));
    yaslandirmagrid = tabloKur(this, "yaslandirmagrid", QStringLiteral("Açık bakiyenin vade dilimleri"),
                               {QStringLiteral("Vade Dilimi"), QStringLiteral("Tutar"), QStringLiteral("Oran")});
    yasBaslik->setBuddy(yaslandirmagrid);
    durumlabel = new QLabel(this);
    durumlabel->setObjectName(QStringLiteral("durumlabel"));
    durumlabel->setWordWrap(true);
    durumlabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *ayBaslik = new QLabel(QStringLiteral("Son 12 Ayın Alış ve Ödemeleri"), this);
    ayBaslik->setObjectName(QStringLiteral("Label3"));
    aylikgrid = tabloKur(this, "aylikgrid", QStringLiteral("Aylık alışlar ve ödemeler"),
                         {QStringLiteral("Ay"), QStringLiteral("Alışlar"), QStringLiteral("Ödemeler"),
                          QStringLiteral("Net")});
    ayBaslik->setBuddy(aylikgrid);
    // The fixed height leaves room for six 26-pixel rows under the header, plus 4 pixels.
    yaslandirmagrid->setFixedHeight(yaslandirmagrid->horizontalHeader()->sizeHint().height() + 6 * 26 + 4);
    yaslandirmagrid->verticalHeader()->setDefaultSectionSize(26);
    aylikgrid->verticalHeader()->setDefaultSectionSize(24);
    sol->addWidget(yasBaslik);
    sol->addWidget(yaslandirmagrid);
    sol->addWidget(durumlabel);
    sol->addSpacing(8);
    sol->addWidget(ayBaslik);
    sol->addWidget(aylikgrid, 1);
    auto *solPanel = new QWidget(this);
    solPanel->setObjectName(QStringLiteral("Panel1"));
    solPanel->setLayout(sol);
    sol->setContentsMargins(0, 0, 0, 0);
    solPanel->setFixedWidth(470);

    auto *chart = new QChart;
    // The chart takes the default locale for its number labels.
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    bakiyegrafigi = new QChartView(chart, this);
    bakiyegrafigi->setObjectName(QStringLiteral("bakiyegrafigi"));
    bakiyegrafigi->setAccessibleName(QStringLiteral("Bakiye grafiği"));
    bakiyegrafigi->setRenderHint(QPainter::Antialiasing);
    bakiyegrafigi->setFocusPolicy(Qt::StrongFocus);
    bakiyegrafigi->setMinimumSize(480, 360);
    orta->addWidget(solPanel);
    orta->addWidget(bakiyegrafigi, 1);
    l->addLayout(orta, 1);

    auto *alt = new QHBoxLayout;
    alt->addStretch(1);
    Kapat = new QPushButton(QStringLiteral("Kapat"), this);
    Kapat->setObjectName(QStringLiteral("Kapat"));
    Kapat->setAccessibleName(QStringLiteral("Kapat"));
    alt->addWidget(Kapat);
    l->addLayout(alt);
    // With autoDefault off, Enter presses no button; keyPressEvent handles Enter instead.
    for (QPushButton *b : {Yenile, Kapat}) {
        b->setAutoDefault(false);
        b->setMinimumSize(110, 34);
    }

    setTabOrder(Tarih, Yenile);
    setTabOrder(Yenile, yaslandirmagrid);
    setTabOrder(yaslandirmagrid, aylikgrid);
    setTabOrder(aylikgrid, bakiyegrafigi);
    setTabOrder(bakiyegrafigi, Kapat);

    connect(Kapat, &QPushButton::clicked, this, &QDialog::close);
    connect(Yenile, &QPushButton::clicked, this, &TCariAnaliz::Yukle);
    // A date change first recomputes from what is already loaded. Then, if the statement is in and
    // no load is running, it fetches the due days of invoices that are open on the new date but
    // not yet known. While a load runs, calismaBitti makes the same check when the load ends.
    connect(Tarih, &QDateEdit::dateChanged, this, [this] {
        Hesapla();
        if (m_yuklendi && !yukleniyor()) {
            const std::vector<int> eksik = analiz::EksikVadeler(analiz::AcikKalemler(m_hareketler, Tarih->date()), m_vadeler);
            if (!eksik.empty())
                vadeleriGetir(eksik);
        }
    });
    // The first draw happens before any data arrives, showing empty tables and the loading
    // message.
    Hesapla();
}

TCariAnaliz::~TCariAnaliz() = default;

// Keeps at most one visible analysis under the main window. A visible window for the same account
// is reused and raised, every other visible one is closed, and a new window is made and loaded
// only when none matched. With no main window, a new parentless window is always made.
TCariAnaliz *TCariAnaliz::Goster(const TGecmisBaglam &baglam)
{
    QWidget *sahip = baglam.anaPencere;
    TCariAnaliz *w = nullptr;
    if (sahip)
        // A closed window may still wait for its deletion: only shown ones count.
        for (TCariAnaliz *c : sahip->findChildren<TCariAnaliz *>(QStringLiteral("carianaliz"), Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible())
                continue;
            // If two visible windows show the same account, the first one is kept and the second
            // is closed.
            if (c->m_carino == baglam.sbilgi.CARINO && !w)
                w = c;
            else
                c->close();
        }
    if (!w) {
        w = new TCariAnaliz(baglam, sahip);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Yukle();
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void TCariAnaliz::keyPressEvent(QKeyEvent *e)
{
    // F5 without modifiers reloads unless a load is already running, in which case the button is
    // disabled. The key is consumed either way.
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        if (Yenile->isEnabled())
            Yukle();
        return;
    }
    // Enter in the date edit recomputes; it must not close the window.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Hesapla();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TCariAnaliz::calismaBasladi()
{
    // Each start is matched by one calismaBitti. The button and the indicator stay busy until the
    // count returns to zero.
    ++m_calisan;
    Yenile->setEnabled(false);
    gifanaliz->start();
}

void TCariAnaliz::calismaBitti(bool hata)
{
    // The count is clamped at zero, so an extra end cannot drive it negative.
    m_calisan = std::max(0, m_calisan - 1);
    if (!yukleniyor()) {
        Yenile->setEnabled(true);
        gifanaliz->stop();
    }
    // Recomputes even after a failure. This updates the status text while keeping the last loaded
    // data.
    Hesapla();
    if (hata)
        BaglantiKurulamiyorGoster();
    // yuklendi carries the failure flag to listeners.
    Q_EMIT yuklendi(hata);
    if (!hata && !yukleniyor()) {
        // The date may have moved on while the load ran.
        const std::vector<int> eksik = analiz::EksikVadeler(analiz::AcikKalemler(m_hareketler, Tarih->date()), m_vadeler);
        if (!eksik.empty())
            vadeleriGetir(eksik);
    }
}

void TCariAnaliz::Yukle()
{
    // A second load is ignored while any load or due-day fetch is running.
    if (yukleniyor())
        return;
    struct Sonuc {
        bool hata = true;
        std::vector<analiz::Hareket> hareketler;
        std::map<int, int> vadeler;
    };
    // The worker and the completion share one result object. hata starts true, so a worker that
    // never sets it counts as failed.
    auto sonuc = std::make_shared<Sonuc>();
    std::shared_ptr<TSQLConnection> klon = m_baglam.bagc.Clone();
    const int carino = m_carino;
    const QDate tarih = Tarih->date();
    // The known due days are copied in, so the worker asks only for invoices that are missing from
    // them.
    const std::map<int, int> bilinen = m_vadeler;
    calismaBasladi();
    QPointer<TCariAnaliz> self(this);
    Async([klon, carino, tarih, bilinen, sonuc] {
        try {
            // A failure is not shown from the worker. It is reported later by calismaBitti on the
            // UI thread.
            const bool acildi = UzakCagri(*klon, Acilis::Sessiz, [&](TServerMethods1Client &p) {
                data::ClientDataSet ekstre;
                SatirlariDoldur(p.CariEkstreVer(carino), ekstre);
                sonuc->hareketler = analiz::HareketleriOku(ekstre);
                // Open items are taken on the date read when the load began. If the user changes
                // the date meanwhile, calismaBitti fetches what the new date still lacks.
                const auto acik = analiz::AcikKalemler(sonuc->hareketler, tarih);
                for (int idno : analiz::EksikVadeler(acik, bilinen))
                    sonuc->vadeler[idno] = ilkSatirVadesi(p, carino, idno);
            });
            sonuc->hata = !acildi;
        } catch (const std::exception &) {
            sonuc->hata = true;
        }
    })->Await([self, sonuc] {
        // The window may have been closed and deleted while the worker ran.
        if (!self)
            return;
        if (!sonuc->hata) {
            // On success the statement is replaced and the new due days are merged into the known
            // ones. On failure the previous statement and due days stay as they were.
            self->m_hareketler = std::move(sonuc->hareketler);
            for (const auto &[idno, gun] : sonuc->vadeler)
                self->m_vadeler[idno] = gun;
            self->m_yuklendi = true;
        }
        self->calismaBitti(sonuc->hata);
    });
}

void TCariAnaliz::vadeleriGetir(const std::vector<int> &idnolar)
{
    auto vadeler = std::make_shared<std::map<int, int>>();
    auto hata = std::make_shared<bool>(true);
    std::shared_ptr<TSQLConnection> klon = m_baglam.bagc.Clone();
    const int carino = m_carino;
    calismaBasladi();
    QPointer<TCariAnaliz> self(this);
    Async([klon, carino, idnolar, vadeler, hata] {
        try {
            const bool acildi = UzakCagri(*klon, Acilis::Sessiz, [&](TServerMethods1Client &p) {
                for (int idno : idnolar)
                    (*vadeler)[idno] = ilkSatirVadesi(p, carino, idno);
            });
            *hata = !acildi;
        } catch (const std::exception &) {
            *hata = true;
        }
    })->Await([self, vadeler, hata] {
        if (!self)
            return;
        // Due days are merged only when the fetch succeeded; a failed fetch leaves the invoices
        // missing, so a later date change asks for them again.
        if (!*hata)
            for (const auto &[idno, gun] : *vadeler)
                self->m_vadeler[idno] = gun;
        self->calismaBitti(*hata);
    });
}

void TCariAnaliz::Hesapla()
{
    const QDate tarih = Tarih->date();
    // All three views come from the same statement and date: the aging uses the known due days,
    // then the monthly summary, then the balance series over the year up to the date.
    m_yas = analiz::Yaslandir(m_hareketler, tarih, m_vadeler);
    m_aylar = analiz::AylikOzet(m_hareketler, tarih);
    m_seri = analiz::BakiyeSerisi(m_hareketler, tarih.addYears(-1), tarih);
    const QString bakiye = QStringLiteral("Bakiye (") + gunYazi(tarih) + QStringLiteral("): ") + bakiyeYazi(m_yas.bakiye);
    bakiyel->setText(bakiye);
    bakiyel->setAccessibleName(bakiye);
    yaslandirmaGoster();
    aylikGoster();
    grafikGoster();
}

void TCariAnaliz::yaslandirmaGoster()
{
    // One row per band, plus the total row.
    yaslandirmagrid->setRowCount(analiz::DilimSayisi + 1);
    for (int d = 0; d < analiz::DilimSayisi; ++d) {
        const double tutar = m_yas.dilimler[size_t(d)];
        hucreYaz(yaslandirmagrid, d, 0, analiz::DilimAdi(d), false);
        hucreYaz(yaslandirmagrid, d, 1, tutarYazi(tutar), true);
        // Each band's share of the open debt; for example, 250 out of 1000 open shows %25.0. The
        // cell is blank when nothing is open, which also keeps the division from using zero.
        hucreYaz(yaslandirmagrid, d, 2,
                 m_yas.acik > 0 ? QString(QLatin1Char('%') + data::FormatFloat(QStringLiteral("0.0"), tutar / m_yas.acik * 100))
                                : QString(),
                 true);
    }
    hucreYaz(yaslandirmagrid, analiz::DilimSayisi, 0, QStringLiteral("Toplam"), false, true);
    hucreYaz(yaslandirmagrid, analiz::DilimSayisi, 1, tutarYazi(m_yas.acik), true, true);
    hucreYaz(yaslandirmagrid, analiz::DilimSayisi, 2, QString(), true);

    QString durum;
    // The status is chosen in this order: still loading, a credit balance of at least 0.005, no
    // open debt, or the open debt with its overdue part. A balance of -0.004 falls through to the
    // open-debt checks.
    if (!m_yuklendi)
        durum = QStringLiteral("Ekstre yükleniyor ...");
    else if (m_yas.bakiye < 0 && -m_yas.bakiye >= 0.005)
        durum = QStringLiteral("Cari alacaklı durumda (") + bakiyeYazi(m_yas.bakiye)
                + QStringLiteral("): yaşlandırılacak açık borç yok.");
    else if (m_yas.acik <= 0)
        durum = QStringLiteral("Açık borç yok.");
    else {
        // Overdue is the open debt less the not-yet-due band; for example, 1000 open with 300 not
        // yet due gives 700.
        const double gecen = m_yas.acik - m_yas.dilimler[analiz::VadesiGelmemis];
        durum = QStringLiteral("Açık borç ") + tutarYazi(m_yas.acik) + QStringLiteral(", vadesi geçen ")
                + tutarYazi(gecen) + QLatin1Char('.');
        // eksikVade counts the invoices without fetched due days, and the text names how many.
        if (m_yas.eksikVade > 0)
            durum += QStringLiteral(" Vadesi alınamayan %1 fatura, fatura tarihinde vadeli sayıldı.").arg(m_yas.eksikVade);
    }
    durumlabel->setText(durum);
    durumlabel->setAccessibleName(durum);
    yaslandirmagrid->setAccessibleDescription(durum);
}

void TCariAnaliz::aylikGoster()
{
    // Month names are always in Turkish, whatever the default locale.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // One row per month, plus the total row. The totals are summed while the months are written.
    aylikgrid->setRowCount(int(m_aylar.size()) + 1);
    double alis = 0, odeme = 0;
    for (int i = 0; i < int(m_aylar.size()); ++i) {
        const analiz::AylikSatir &s = m_aylar[size_t(i)];
        const QString ay = tr.standaloneMonthName(s.ay.month()) + QLatin1Char(' ') + QString::number(s.ay.year());
        hucreYaz(aylikgrid, i, 0, ay, false);
        hucreYaz(aylikgrid, i, 1, tutarYazi(s.alis), true);
        hucreYaz(aylikgrid, i, 2, tutarYazi(s.odeme), true);
        hucreYaz(aylikgrid, i, 3, tutarYazi(s.net()), true);
        alis += s.alis;
        odeme += s.odeme;
    }
    const int son = int(m_aylar.size());
    hucreYaz(aylikgrid, son, 0, QStringLiteral("Toplam"), false, true);
    hucreYaz(aylikgrid, son, 1, tutarYazi(alis), true, true);
    hucreYaz(aylikgrid, son, 2, tutarYazi(odeme), true, true);
    hucreYaz(aylikgrid, son, 3, tutarYazi(alis - odeme), true, true);
}

void TCariAnaliz::grafikGoster()
{
    QChart *chart = bakiyegrafigi->chart();
    // Series and axes are cleared on every redraw. removeAxis gives ownership back, so each axis
    // is deleted here.
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes()) {
        chart->removeAxis(a); // hands the axis back to us
        delete a;
    }
    const QDate tarih = Tarih->date();
    // With no points the chart stays blank, and only the accessible text says why.
    if (m_seri.empty()) {
        bakiyegrafigi->setAccessibleDescription(QStringLiteral("Gösterilecek bakiye yok."));
        return;
    }
    const QDate bas = m_seri.front().tarih;
    chart->setTitle(QStringLiteral("Bakiye ") + gunYazi(bas) + QStringLiteral(" – ") + gunYazi(tarih));

    // Steps: a balance holds until the next day with movements.
    auto *seri = new QLineSeries;
    seri->setName(QStringLiteral("Bakiye"));
    double enAz = m_seri.front().bakiye, enCok = enAz;
    QDate enAzGun = bas, enCokGun = bas;
    // x is the number of days since the first point. For each point after the first, the previous
    // balance is repeated at the new x before the new balance, which draws a step. Points (0, 100)
    // and (5, 40) become (0, 100), (5, 100), (5, 40).
    for (size_t i = 0; i < m_seri.size(); ++i) {
        const analiz::BakiyeNoktasi &n = m_seri[i];
        const qreal x = qreal(bas.daysTo(n.tarih));
        if (i > 0)
            seri->append(x, m_seri[i - 1].bakiye);
        seri->append(x, n.bakiye);
        // The lowest and highest balances and their days are tracked for the axis range and the
        // description.
        if (n.bakiye < enAz) {
            enAz = n.bakiye;
            enAzGun = n.tarih;
        }
        if (n.bakiye > enCok) {
            enCok = n.bakiye;
            enCokGun = n.tarih;
        }
    }
    QPen kalem(QColor(0x1f, 0x5f, 0xa8));
    kalem.setWidth(2);
    seri->setPen(kalem);
    chart->addSeries(seri);

    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    auto *xEkseni = new QCategoryAxis;
    xEkseni->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The axis is at least one day wide, so a first point on the date itself still gives a range.
    const qreal gunler = qreal(std::max<qint64>(1, bas.daysTo(tarih)));
    xEkseni->setRange(-0.5, gunler);
    xEkseni->setStartValue(-1);
    // A labelled mark sits on the first day of each month after the first point's month, up to the
    // date. From 15.03 to 10.06, the marks are Nis, May and Haz at days 17, 47 and 78.
    for (QDate ay = QDate(bas.year(), bas.month(), 1).addMonths(1); ay <= tarih; ay = ay.addMonths(1))
        xEkseni->append(tr.monthName(ay.month(), QLocale::ShortFormat), qreal(bas.daysTo(ay)));
    xEkseni->setGridLineVisible(true);
    chart->addAxis(xEkseni, Qt::AlignBottom);
    seri->attachAxis(xEkseni);

    auto *yEkseni = new QValueAxis;
    // The value axis is padded by 5 % of the spread, at least 10, and always includes 0. Balances
    // from 200 to 1200 give a pad of 50 and a range of 0 to 1250 before applyNiceNumbers rounds
    // it.
    const double pay = std::max(10.0, (enCok - enAz) * 0.05);
    yEkseni->setRange(std::min(0.0, enAz - pay), std::max(0.0, enCok + pay));
    yEkseni->applyNiceNumbers();
    yEkseni->setLabelFormat(QStringLiteral("%.0f"));
    yEkseni->setTitleText(QStringLiteral("TL"));
    chart->addAxis(yEkseni, Qt::AlignLeft);
    seri->attachAxis(yEkseni);

    const analiz::BakiyeNoktasi &ilk = m_seri.front();
    const analiz::BakiyeNoktasi &son = m_seri.back();
    // The same summary serves screen readers and the tooltip.
    const QString tarif = QStringLiteral("Bakiye ") + gunYazi(ilk.tarih) + QStringLiteral(" tarihinde ")
                          + bakiyeYazi(ilk.bakiye) + QStringLiteral(", ") + gunYazi(son.tarih)
                          + QStringLiteral(" tarihinde ") + bakiyeYazi(son.bakiye) + QStringLiteral(". En düşük ")
                          + bakiyeYazi(enAz) + QStringLiteral(" (") + gunYazi(enAzGun) + QStringLiteral("), en yüksek ")
                          + bakiyeYazi(enCok) + QStringLiteral(" (") + gunYazi(enCokGun) + QStringLiteral(").");
    bakiyegrafigi->setAccessibleDescription(tarif);
    bakiyegrafigi->setToolTip(tarif);
}
