/*
 * Runs the quick-order window: lines typed, pasted, opened or dropped are handed to the
 * siparis::HizliSiparis engine, which sends them and reports each line's outcome. IncelemeModeli
 * shows the engine's lines as a table, and SonucSuzgeci filters and sorts that table for the view.
 * THizliSiparis ties the buttons, the paste shortcut and drag and drop to engine calls, and
 * redraws the progress bar, summary and button states when the engine emits ilerledi, satirDegisti
 * and bitti. m_kaynakDegisti decides whether the box text must be parsed again before the next
 * send, and m_dosyaVar marks a loaded file until the box is edited. TAdaySecici lists an ambiguous
 * line's candidates and returns the chosen stock number.
 */
#include "thizlisiparis.h"

#include "platform/dataset/formatfloat.h"
#include "platform/services/mesaj.h"
#include "platform/services/services.h"
#include "platform/widgets/theme.h"
#include "session/kimlik.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using siparis::Sonuc;

namespace {

// One money format shared by the review's price columns and the candidate table.
QString paraYazisi(double v)
{
    return data::FormatFloat(QStringLiteral("#,###,##0.00"), v);
}

// Background per outcome; the default branch covers every outcome not named here, so all kinds of
// failure share one shade.
QColor sonucRengi(Sonuc s)
{
    switch (s) {
    case Sonuc::Eklendi: return QColor(0xE3, 0xF4, 0xE1);
    case Sonuc::Bekliyor: return QColor(Qt::white);
    case Sonuc::Belirsiz: return QColor(0xFF, 0xF4, 0xCC);
    default: return QColor(0xFB, 0xE0, 0xE0);
    }
}

// What the outcome filter offers.
enum Suzgec { Tumu = 0, Hatalilar = 1, Eklenenler = 2, Belirsizler = 3 };

} // namespace

// The engine's lines as a table; the engine stays the owner of the lines.
class IncelemeModeli final : public QAbstractTableModel {
public:
    // The enum order is the column index, and KolonSayisi (8) is the column count; the header
    // titles and the dialog's width table list their entries in this same order.
    enum Kolon { SatirNo, Kod, Miktar, SonucK, StokAdi, BulunanKod, Fiyat, NetFiyat, KolonSayisi };
    // kSiralama gives raw values for sorting, and kSonuc gives the outcome as an int for the
    // filter proxy.
    static constexpr int kSiralama = Qt::UserRole + 1;
    static constexpr int kSonuc = Qt::UserRole + 2;

    // Holds a reference to the engine, so the engine must outlive the model. satirDegisti(satir)
    // repaints every column of that row and assumes the engine's line index equals the model row.
    explicit IncelemeModeli(siparis::HizliSiparis &motor, QObject *parent) : QAbstractTableModel(parent), m(motor)
    {
        connect(&m, &siparis::HizliSiparis::satirDegisti, this, [this](int satir) {
            Q_EMIT dataChanged(index(satir, 0), index(satir, KolonSayisi - 1));
        });
    }
    // Call after the engine's whole list is replaced (setListe or setGirdiler), so attached views
    // drop the old rows and ask rowCount again.
    void yenile()
    {
        beginResetModel();
        endResetModel();
    }
    // A flat table: child indexes have no rows.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m.satirlar().size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : KolonSayisi; }
    QVariant headerData(int bolum, Qt::Orientation o, int rol) const override
    {
        if (o != Qt::Horizontal || rol != Qt::DisplayRole)
            return QAbstractTableModel::headerData(bolum, o, rol);
        // Titles in Kolon order, indexed directly by the section number.
        static const char *const basliklar[] = {"Satır", "Kod", "Miktar", "Sonuç", "Stok Açıklama", "Bulunan Kod",
                                                "Fiyat", "Net Fiyat"};
        return QString::fromUtf8(basliklar[bolum]);
    }
    QVariant data(const QModelIndex &i, int rol) const override
    {
        // A row past the engine's current list returns nothing rather than indexing out of range.
        if (!i.isValid() || i.row() >= m.satirlar().size())
            return {};
        const siparis::Satir &s = m.satirlar()[i.row()];
        // A positive stock number means the code matched a part; otherwise the input's own name is
        // shown and the prices stay blank.
        const bool bulundu = s.stokno > 0;
        if (rol == kSonuc)
            return int(s.sonuc);
        if (rol == Qt::BackgroundRole)
            return sonucRengi(s.sonuc);
        if (rol == Qt::TextAlignmentRole)
            return i.column() == SatirNo || i.column() == Miktar || i.column() == Fiyat || i.column() == NetFiyat
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        // Numeric columns sort by number, so row 10 comes after row 9 rather than after row 1. An
        // invalid quantity sorts as -1, ahead of every valid one in ascending order. The other
        // columns fall through and sort by their display text.
        if (rol == kSiralama) {
            switch (i.column()) {
            case SatirNo: return s.girdi.satirNo;
            case Miktar: return s.girdi.miktarGecerli ? s.girdi.miktar : -1.0;
            case SonucK: return int(s.sonuc);
            case Fiyat: return s.fiyat;
            case NetFiyat: return s.netFiyat;
            default: break;
            }
            rol = Qt::DisplayRole;
        }
        // The tooltip repeats the display text, so a clipped description can still be read.
        if (rol != Qt::DisplayRole && rol != Qt::ToolTipRole)
            return {};
        switch (i.column()) {
        case SatirNo: return QString::number(s.girdi.satirNo);
        case Kod: return s.girdi.kod;
        case Miktar: return s.girdi.miktarYazisi;
        case SonucK: return s.aciklama;
        case StokAdi: return bulundu ? s.stokAdi : s.girdi.adi;
        case BulunanKod: return s.bulunanKod;
        case Fiyat: return bulundu ? paraYazisi(s.fiyat) : QString();
        case NetFiyat: return bulundu ? paraYazisi(s.netFiyat) : QString();
        default: return {};
        }
    }

private:
    siparis::HizliSiparis &m;
};

namespace {

class SonucSuzgeci final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The mode is the combo box index, whose items follow the Suzgec order. Only the row filter is
    // re-run.
    void setMod(int mod)
    {
        m_mod = mod;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int satir, const QModelIndex &ust) const override
    {
        // The outcome is read through kSonuc on column 0. The row is mapped through the source
        // model, so this works whatever column the view sorts by.
        const auto s = Sonuc(sourceModel()->index(satir, 0, ust).data(IncelemeModeli::kSonuc).toInt());
        switch (m_mod) {
        // "Hatalı" means anything not yet added, so pending and ambiguous lines are shown here
        // too.
        case Hatalilar: return s != Sonuc::Eklendi;
        case Eklenenler: return s == Sonuc::Eklendi;
        case Belirsizler: return s == Sonuc::Belirsiz;
        default: return true;
        }
    }

private:
    int m_mod = Tumu;
};

// Auto-default is off, so Enter does not press these buttons. Enter in the table is handled by
// eventFilter instead.
QPushButton *dugme(QWidget *ust, const char *ad, const QString &yazi, const QString &erisim)
{
    auto *b = new QPushButton(yazi, ust);
    b->setObjectName(QLatin1String(ad));
    b->setAccessibleName(erisim);
    b->setAutoDefault(false);
    return b;
}

} // namespace

THizliSiparis::THizliSiparis(const THizliSiparisBaglami &baglam, QWidget *owner)
    : QDialog(owner), m_baglam(baglam)
{
    setObjectName(QStringLiteral("HizliSiparis"));
    setWindowTitle(QStringLiteral("Hızlı Sipariş"));
    setAccessibleName(QStringLiteral("Hızlı Sipariş"));
    setFont(widgets::programFontPx(13));
    setAcceptDrops(true);
    resize(1000, 680);

    // The engine, model and proxy are all children of the dialog.
    m_motor = new siparis::HizliSiparis(baglam.bagc, baglam.sbilgi, this);
    m_model = new IncelemeModeli(*m_motor, this);
    auto *suzgec = new SonucSuzgeci(this);
    suzgec->setSourceModel(m_model);
    suzgec->setSortRole(IncelemeModeli::kSiralama);
    // With dynamic sort and filter on, a satirDegisti that changes an outcome moves or hides the
    // row at once; for example, a line turning Eklendi leaves the "Hatalı Satırlar" view.
    suzgec->setDynamicSortFilter(true);
    m_suzgec = suzgec;

    auto *l = new QVBoxLayout(this);

    m_girisAlani = new QWidget(this);
    auto *gl = new QVBoxLayout(m_girisAlani);
    gl->setContentsMargins(0, 0, 0, 0);
    auto *aciklama = new QLabel(QStringLiteral("Her satıra bir kod (stok kodu, OEM no veya barkod) ve miktar yazın ya da "
                                               "yapıştırın; CSV veya Excel dosyasını açabilir veya pencereye "
                                               "sürükleyebilirsiniz."),
                                m_girisAlani);
    aciklama->setWordWrap(true);
    metinKutusu = new QPlainTextEdit(m_girisAlani);
    metinKutusu->setObjectName(QStringLiteral("metinKutusu"));
    metinKutusu->setAccessibleName(QStringLiteral("Sipariş listesi: kod ve miktar"));
    metinKutusu->setPlaceholderText(QStringLiteral("Kod;Miktar\nYF-123;2\n5001234567890;1,5"));
    metinKutusu->setTabChangesFocus(true);
    metinKutusu->setAcceptDrops(false); // a dropped file goes to the window
    metinKutusu->setFixedHeight(130);
    aciklama->setBuddy(metinKutusu);
    auto *satir1 = new QHBoxLayout;
    kaynak = new QLabel(m_girisAlani);
    kaynak->setObjectName(QStringLiteral("kaynak"));
    kaynak->setAccessibleName(QStringLiteral("Listenin kaynağı"));
    DosyaAc = dugme(m_girisAlani, "DosyaAc", QStringLiteral("Dosya Aç..."), QStringLiteral("Liste dosyası aç"));
    // Parented to the dialog, not the input area, so it stays visible when TekrarSiparisIcin hides
    // the input. The same holds for the progress bar and Iptal.
    SepeteEkle = dugme(this, "SepeteEkle", QStringLiteral("Sepete Ekle"),
                       QStringLiteral("Listeyi sepete ekle"));
    SepeteEkle->setFont(widgets::programFontPx(13, true));
    satir1->addWidget(kaynak, 1);
    satir1->addWidget(DosyaAc);
    gl->addWidget(aciklama);
    gl->addWidget(metinKutusu);
    gl->addLayout(satir1);
    l->addWidget(m_girisAlani);

    auto *satir2 = new QHBoxLayout;
    ilerleme = new QProgressBar(this);
    ilerleme->setObjectName(QStringLiteral("ilerleme"));
    ilerleme->setAccessibleName(QStringLiteral("Gönderilen satırlar"));
    ilerleme->setFormat(QString()); // no count before the first run
    // A 0..1 range with value 0 draws an empty bar instead of the busy indicator that a 0..0 range
    // would show.
    ilerleme->setRange(0, 1);
    ilerleme->setValue(0);
    Iptal = dugme(this, "Iptal", QStringLiteral("İptal"), QStringLiteral("Göndermeyi iptal et"));
    satir2->addWidget(ilerleme, 1);
    satir2->addWidget(SepeteEkle);
    satir2->addWidget(Iptal);
    l->addLayout(satir2);

    auto *satir3 = new QHBoxLayout;
    auto *goster = new QLabel(QStringLiteral("&Göster:"), this);
    sonucFiltresi = new QComboBox(this);
    sonucFiltresi->setObjectName(QStringLiteral("sonucFiltresi"));
    sonucFiltresi->setAccessibleName(QStringLiteral("Gösterilen satırlar"));
    sonucFiltresi->addItems({QStringLiteral("Tüm Satırlar"), QStringLiteral("Hatalı Satırlar"),
                             QStringLiteral("Eklenen Satırlar"), QStringLiteral("Belirsiz Satırlar")});
    goster->setBuddy(sonucFiltresi);
    ozet = new QLabel(this);
    ozet->setObjectName(QStringLiteral("ozet"));
    ozet->setAccessibleName(QStringLiteral("Sonuç özeti"));
    satir3->addWidget(goster);
    satir3->addWidget(sonucFiltresi);
    satir3->addSpacing(12);
    satir3->addWidget(ozet, 1);
    l->addLayout(satir3);

    inceleme = new QTableView(this);
    inceleme->setObjectName(QStringLiteral("inceleme"));
    inceleme->setAccessibleName(QStringLiteral("Satırların sonuçları"));
    inceleme->setModel(m_suzgec);
    inceleme->setSelectionBehavior(QAbstractItemView::SelectRows);
    inceleme->setSelectionMode(QAbstractItemView::SingleSelection);
    inceleme->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inceleme->setSortingEnabled(true);
    // The review starts in input order.
    inceleme->sortByColumn(IncelemeModeli::SatirNo, Qt::AscendingOrder);
    inceleme->verticalHeader()->hide();
    inceleme->verticalHeader()->setDefaultSectionSize(26);
    inceleme->horizontalHeader()->setStretchLastSection(false);
    // Widths in Kolon order; the array has exactly KolonSayisi entries.
    const int genislikler[] = {50, 130, 65, 270, 180, 110, 85, 85};
    for (int i = 0; i < IncelemeModeli::KolonSayisi; ++i)
        inceleme->setColumnWidth(i, genislikler[i]);
    // With last-section stretch off, only the description column takes up spare width.
    inceleme->horizontalHeader()->setSectionResizeMode(IncelemeModeli::StokAdi, QHeaderView::Stretch);
    // Lets eventFilter catch Enter on the table before the view handles it.
    inceleme->installEventFilter(this);
    l->addWidget(inceleme, 1);

    auto *satir4 = new QHBoxLayout;
    AdaySec = dugme(this, "AdaySec", QStringLiteral("Seç..."), QStringLiteral("Belirsiz satırın parçasını seç"));
    HatalilariKaydet = dugme(this, "HatalilariKaydet", QStringLiteral("Hatalı Satırları Excel'e Kaydet"),
                             QStringLiteral("Hatalı satırları Excel dosyasına kaydet"));
    Kapat = dugme(this, "Kapat", QStringLiteral("Kapat"), QStringLiteral("Pencereyi kapat"));
    satir4->addWidget(AdaySec);
    satir4->addWidget(HatalilariKaydet);
    satir4->addStretch(1);
    satir4->addWidget(Kapat);
    l->addLayout(satir4);

    setTabOrder(metinKutusu, DosyaAc);
    setTabOrder(DosyaAc, SepeteEkle);
    setTabOrder(SepeteEkle, Iptal);
    setTabOrder(Iptal, sonucFiltresi);
    setTabOrder(sonucFiltresi, inceleme);
    setTabOrder(inceleme, AdaySec);
    setTabOrder(AdaySec, HatalilariKaydet);
    setTabOrder(HatalilariKaydet, Kapat);

    // Any edit marks the source as changed, so the next Baslat parses the box. If a file was
    // loaded, its lines are dropped here, so the box text becomes the source. DosyaYukle clears
    // the box with signals blocked to avoid reaching this.
    connect(metinKutusu, &QPlainTextEdit::textChanged, this, [this] {
        m_kaynakDegisti = true;
        if (m_dosyaVar) {
            m_dosyaVar = false;
            m_dosyaSatirlari.clear();
            kaynak->clear();
        }
        dugmeleriAyarla();
    });
    // Ctrl+V anywhere in the window pastes into the box (the box itself takes its own).
    auto *yapistir = new QShortcut(QKeySequence::Paste, this);
    // Ignored while the input area is hidden or a run is going, when the box is read-only.
    connect(yapistir, &QShortcut::activated, this, [this] {
        if (m_girisAlani->isHidden() || m_motor->calisiyor())
            return;
        metinKutusu->setFocus();
        metinKutusu->paste();
    });
    connect(DosyaAc, &QPushButton::clicked, this, &THizliSiparis::DosyaAcClick);
    connect(SepeteEkle, &QPushButton::clicked, this, [this] { Baslat(); });
    connect(Iptal, &QPushButton::clicked, this, &THizliSiparis::IptalClick);
    connect(AdaySec, &QPushButton::clicked, this, &THizliSiparis::AdaySecClick);
    connect(HatalilariKaydet, &QPushButton::clicked, this, &THizliSiparis::HatalilariKaydetClick);
    connect(Kapat, &QPushButton::clicked, this, &THizliSiparis::reject);
    connect(inceleme, &QAbstractItemView::doubleClicked, this, [this] { AdaySecClick(); });
    connect(sonucFiltresi, &QComboBox::currentIndexChanged, this,
            [suzgec](int i) { suzgec->setMod(i); });
    // Moving the focused row changes whether "Seç..." applies.
    connect(inceleme->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { dugmeleriAyarla(); });
    // With toplam 0, the bar shows a "no lines" text. qMax keeps the range at least 0..1 so the
    // bar never turns into a busy indicator; for example, toplam 0 and islenen 0 give range 0..1
    // and value 0.
    connect(m_motor, &siparis::HizliSiparis::ilerledi, this, [this](int islenen, int toplam) {
        ilerleme->setFormat(toplam > 0 ? QStringLiteral("%v / %m satır") : QStringLiteral("Gönderilecek satır yok"));
        ilerleme->setRange(0, qMax(1, toplam));
        ilerleme->setValue(islenen);
        ozetiYaz();
    });
    connect(m_motor, &siparis::HizliSiparis::satirDegisti, this, [this] { dugmeleriAyarla(); });
    connect(m_motor, &siparis::HizliSiparis::bitti, this, &THizliSiparis::bitti);

    metinKutusu->setFocus();
    dugmeleriAyarla();
}

THizliSiparis::~THizliSiparis() = default;

// Loads the reorder lines straight into the engine and hides the input. m_kaynakDegisti is cleared
// so Baslat sends these pending lines instead of parsing the empty box.
void THizliSiparis::TekrarSiparisIcin(const QList<siparis::Girdi> &girdiler, const QString &baslik)
{
    setWindowTitle(baslik);
    setAccessibleName(baslik);
    setObjectName(QStringLiteral("TekrarSiparis"));
    m_girisAlani->hide();
    m_motor->setGirdiler(girdiler);
    m_model->yenile();
    m_kaynakDegisti = false;
    ozetiYaz();
    dugmeleriAyarla();
}

// Refused while sending. On a read error the message is shown and nothing changes. On success the
// file's lines replace the engine's list as pending lines and the review is reset before any send.
bool THizliSiparis::DosyaYukle(const QString &yol)
{
    if (m_motor->calisiyor())
        return false;
    siparis::OkunanListe liste;
    try {
        liste = siparis::DosyaOku(yol);
    } catch (const siparis::ListeHatasi &e) {
        services::MesajGoster(e.mesaj, services::mtError, {services::mbOK}, services::mbOK);
        return false;
    }
    {
        // Blocked so the textChanged handler does not mark the source changed or forget the file
        // that is about to be set.
        const QSignalBlocker b(metinKutusu);
        metinKutusu->clear();
    }
    m_dosyaSatirlari = liste.satirlar;
    m_dosyaVar = true;
    m_kaynakDegisti = false;
    kaynak->setText(QStringLiteral("Dosya: %1 (%2 satır)").arg(QFileInfo(yol).fileName()).arg(liste.satirlar.size()));
    // The source is already in the engine, so m_kaynakDegisti stays false and Baslat sends these
    // lines.
    m_motor->setListe(m_dosyaSatirlari);
    m_model->yenile();
    ozetiYaz();
    dugmeleriAyarla();
    return true;
}

void THizliSiparis::DosyaAcClick()
{
    if (m_motor->calisiyor())
        return;
    const QString yol = services::current().openFileName(
        this, QStringLiteral("Sipariş Listesi Aç"), BelgelerKlasoru(),
        QStringLiteral("Sipariş Listesi|*.csv *.txt *.xlsx|Tüm Dosyalar|*"));
    // An empty path means the dialog was cancelled.
    if (!yol.isEmpty())
        DosyaYukle(yol);
}

// While sending, returns false at once. If the box changed, its text is parsed and replaces the
// engine's list and the review. Otherwise the engine resumes its remaining lines. The return value
// is the engine's own answer on whether a run started.
bool THizliSiparis::Baslat()
{
    if (m_motor->calisiyor())
        return false;
    if (m_kaynakDegisti) {
        // A new list replaces the review of the old one.
        m_motor->setListe(siparis::MetniOku(metinKutusu->toPlainText()).satirlar);
        m_model->yenile();
        m_kaynakDegisti = false;
    }
    const bool basladi = m_motor->baslat();
    ozetiYaz();
    dugmeleriAyarla();
    return basladi;
}

void THizliSiparis::IptalClick()
{
    m_motor->iptal();
}

// Maps the proxy's focused index back to the source row, which is the engine line index, so
// sorting and filtering do not shift it.
int THizliSiparis::odakSatiri() const
{
    const QModelIndex i = inceleme->currentIndex();
    return i.isValid() ? m_suzgec->mapToSource(i).row() : -1;
}

// Returns false when the line is hidden by the current filter, or when the row does not exist,
// because the source index is then invalid.
bool THizliSiparis::odakSatiriniSec(int satir)
{
    const QModelIndex i = m_suzgec->mapFromSource(m_model->index(satir, 0));
    if (!i.isValid())
        return false;
    inceleme->setCurrentIndex(i);
    return true;
}

// Reached from the button, a double-click or Enter. It acts only on an ambiguous line while idle.
// Cancelling the chooser, or accepting with no valid row, changes nothing.
void THizliSiparis::AdaySecClick()
{
    const int satir = odakSatiri();
    if (satir < 0 || m_motor->calisiyor() || m_motor->satirlar()[satir].sonuc != Sonuc::Belirsiz)
        return;
    // The chooser keeps its own copy of the candidate list.
    TAdaySecici secici(m_motor->satirlar()[satir], this);
    if (services::current().execModal(secici) != QDialog::Accepted || secici.secilenStokno() <= 0)
        return;
    m_motor->adayiSec(satir, secici.secilenStokno());
    dugmeleriAyarla();
}

// Does nothing when there are no failed lines or a run is going.
void THizliSiparis::HatalilariKaydetClick()
{
    const QList<siparis::HataliSatir> hatalilar = m_motor->hatalilar();
    if (hatalilar.isEmpty() || m_motor->calisiyor())
        return;
    QString yol = services::current().saveFileName(this, QStringLiteral("Hatalı Satırları Kaydet"),
                                                   BelgelerKlasoru(), QStringLiteral("Excel|*.xlsx"));
    if (yol.isEmpty())
        return;
    // Adds the extension when missing; for example, "liste" becomes "liste.xlsx", and "A.XLSX" is
    // kept as is.
    if (!yol.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        yol += QStringLiteral(".xlsx");
    try {
        siparis::HatalilariXlsxYaz(yol, hatalilar);
    } catch (const siparis::ListeHatasi &e) {
        services::MesajGoster(e.mesaj, services::mtError, {services::mbOK}, services::mbOK);
        return;
    }
    services::MesajGoster(QStringLiteral("%1 hatalı satır kaydedildi.").arg(hatalilar.size()),
                          services::mtInformation, {services::mbOK}, services::mbOK);
}

// Runs on the engine's bitti signal. The cart callback fires only when at least one line was added
// and a callback was given.
void THizliSiparis::bitti(int eklenen)
{
    ozetiYaz();
    dugmeleriAyarla();
    if (eklenen > 0 && m_baglam.sepetDegisti)
        m_baglam.sepetDegisti();
}

// Writes the total line count followed by one count per outcome, in the fixed order below.
// Outcomes with zero lines are left out, so 3 added and 2 not found give only two parts after "5
// satır: ". An empty list clears the label.
void THizliSiparis::ozetiYaz()
{
    const QList<siparis::Satir> &s = m_motor->satirlar();
    if (s.isEmpty()) {
        ozet->clear();
        return;
    }
    QStringList parcalar;
    for (const Sonuc x : {Sonuc::Eklendi, Sonuc::Bekliyor, Sonuc::Belirsiz, Sonuc::Bulunamadi, Sonuc::ArtikSatilmiyor,
                          Sonuc::MiktarGecersiz, Sonuc::Reddedildi, Sonuc::Hata, Sonuc::Baglanti, Sonuc::IptalEdildi}) {
        const int n = m_motor->sayi(x);
        if (n > 0)
            parcalar << QStringLiteral("%1 %2").arg(n).arg(siparis::SonucAdi(x).toLower());
    }
    ozet->setText(QStringLiteral("%1 satır: ").arg(s.size()) + parcalar.join(QStringLiteral(", ")));
}

// Recomputes every button from the run state and the focused line. SepeteEkle needs non-blank box
// text when the source changed, and otherwise needs the engine to have lines still pending. For
// example, after a finished run with the box untouched and nothing pending, it is disabled.
void THizliSiparis::dugmeleriAyarla()
{
    const bool calisiyor = m_motor->calisiyor();
    const int satir = odakSatiri();
    metinKutusu->setReadOnly(calisiyor);
    DosyaAc->setEnabled(!calisiyor);
    SepeteEkle->setEnabled(!calisiyor && (m_kaynakDegisti ? !metinKutusu->toPlainText().trimmed().isEmpty()
                                                          : m_motor->bekleyenVar()));
    Iptal->setEnabled(calisiyor);
    AdaySec->setEnabled(!calisiyor && satir >= 0 && m_motor->satirlar()[satir].sonuc == Sonuc::Belirsiz);
    HatalilariKaydet->setEnabled(!calisiyor && !m_motor->hatalilar().isEmpty());
    Kapat->setEnabled(!calisiyor);
}

void THizliSiparis::reject()
{
    // Escape while sending cancels; the window closes only when idle.
    if (m_motor->calisiyor()) {
        m_motor->iptal();
        return;
    }
    QDialog::reject();
}

// A title-bar close during a run asks the engine to cancel and keeps the window open. Closing then
// works once the run has ended.
void THizliSiparis::closeEvent(QCloseEvent *e)
{
    if (m_motor->calisiyor()) {
        m_motor->iptal();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Enter or Return on the table opens the candidate chooser and is consumed, so the view does not
// act on it too.
bool THizliSiparis::eventFilter(QObject *o, QEvent *e)
{
    if (o == inceleme && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            AdaySecClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// A drag that is not accepted here never reaches dropEvent. Only a local file as the first URL, or
// plain text, is accepted, and only while idle with the input visible.
void THizliSiparis::dragEnterEvent(QDragEnterEvent *e)
{
    if (m_motor->calisiyor() || m_girisAlani->isHidden())
        return;
    const QMimeData *m = e->mimeData();
    if ((m->hasUrls() && !m->urls().isEmpty() && m->urls().first().isLocalFile()) || m->hasText())
        e->acceptProposedAction();
}

// Only the first URL is loaded. Dropped text replaces the box, and its textChanged marks the
// source as changed and forgets any loaded file.
void THizliSiparis::dropEvent(QDropEvent *e)
{
    const QMimeData *m = e->mimeData();
    if (m->hasUrls() && !m->urls().isEmpty() && m->urls().first().isLocalFile()) {
        DosyaYukle(m->urls().first().toLocalFile());
        e->acceptProposedAction();
    } else if (m->hasText()) {
        metinKutusu->setPlainText(m->text());
        e->acceptProposedAction();
    }
}

// ---- the candidates ---------------------------------------------------------------------------

TAdaySecici::TAdaySecici(const siparis::Satir &satir, QWidget *owner) : QDialog(owner), m_adaylar(satir.adaylar)
{
    setObjectName(QStringLiteral("AdaySecici"));
    setWindowTitle(QStringLiteral("Parça Seçin: ") + satir.girdi.kod);
    setAccessibleName(windowTitle());
    resize(900, 420);
    auto *l = new QVBoxLayout(this);
    auto *bilgi = new QLabel(QStringLiteral("\"%1\" için birden fazla parça bulundu. Sepete eklenecek parçayı seçin "
                                            "(miktar: %2).")
                                 .arg(satir.girdi.kod, satir.girdi.miktarYazisi),
                             this);
    bilgi->setWordWrap(true);
    // One row per candidate and seven columns, matching the header labels and the cell list below.
    adaylar = new QTableWidget(int(m_adaylar.size()), 7, this);
    adaylar->setObjectName(QStringLiteral("adaylar"));
    adaylar->setAccessibleName(QStringLiteral("Aday parçalar"));
    adaylar->setHorizontalHeaderLabels({QStringLiteral("Stok Kodu"), QStringLiteral("Barkod"), QStringLiteral("OEM No"),
                                        QStringLiteral("Açıklama"), QStringLiteral("Marka"), QStringLiteral("Fiyat"),
                                        QStringLiteral("Net Fiyat")});
    adaylar->setSelectionBehavior(QAbstractItemView::SelectRows);
    adaylar->setSelectionMode(QAbstractItemView::SingleSelection);
    adaylar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    adaylar->verticalHeader()->hide();
    for (int r = 0; r < m_adaylar.size(); ++r) {
        const siparis::Aday &a = m_adaylar[r];
        const QStringList hucreler{a.kod, a.barkod, a.oem, a.adi, a.marka, paraYazisi(a.fiyat), paraYazisi(a.netFiyat)};
        for (int c = 0; c < hucreler.size(); ++c) {
            auto *h = new QTableWidgetItem(hucreler[c]);
            // Columns 5 and 6 are the two prices.
            if (c >= 5)
                h->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            adaylar->setItem(r, c, h);
        }
    }
    adaylar->resizeColumnsToContents();
    // The description column takes the spare width.
    adaylar->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Preselecting the first row lets "Seç" or Enter work without a click. With no candidates
    // there is no current row, and secilenStokno returns 0.
    if (!m_adaylar.isEmpty())
        adaylar->setCurrentCell(0, 0);
    Sec = new QPushButton(QStringLiteral("Seç"), this);
    Sec->setObjectName(QStringLiteral("Sec"));
    Sec->setAccessibleName(QStringLiteral("Seçilen parçayı sepete ekle"));
    Sec->setDefault(true);
    Vazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    Vazgec->setObjectName(QStringLiteral("Vazgec"));
    Vazgec->setAccessibleName(QStringLiteral("Seçmeden kapat"));
    Vazgec->setAutoDefault(false);
    auto *alt = new QHBoxLayout;
    alt->addStretch(1);
    alt->addWidget(Sec);
    alt->addWidget(Vazgec);
    l->addWidget(bilgi);
    l->addWidget(adaylar, 1);
    l->addLayout(alt);
    connect(Sec, &QPushButton::clicked, this, &QDialog::accept);
    connect(Vazgec, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click accepts with the clicked row already current, so that row is the one
    // returned.
    connect(adaylar, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    adaylar->setFocus();
}

// Returns 0 when no valid row is current; the caller treats any value of 0 or below as no choice.
int TAdaySecici::secilenStokno() const
{
    const int r = adaylar->currentRow();
    return r >= 0 && r < m_adaylar.size() ? m_adaylar[r].stokno : 0;
}
