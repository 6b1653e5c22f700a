#pragma once
// The main window: header with the information labels, search panel, banner strip, the nine tab
// pages, the status legend and the news line; menus, role layout, start-up and exit.

#include "app/tgirisadimlari.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"

#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

class QFrame;
class TAcilisIcerigi;
class TBakiyelerSekmesi;
class TCariEkstreSayfasi;
class TDuyurularSayfasi;
class TKampanyaliSayfasi;
class TOncekiSiparislerSayfasi;
class TSanalPosSayfasi;
class TSepetSayfasi;
class TStokListesiSayfasi;
class TYeniStoklarSayfasi;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace widgets {
class AnimatedPicture;
class BusyIndicator;
class Marquee;
} // namespace widgets

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The start-up sequence; false when the process is to end (login not completed).
    bool FormCreate();

    // Shows the login and applies the role layout; false when the process is to end.
    bool GirisYap();
    // Role table by sbilgi.MusteriTipi, applied once after login.
    void RolDuzeniUygula();
    // Fills the three information labels from the session record (main thread).
    void AnaBilgiYaz();
    // "Başka Cari Seç": the customer selection, then the labels, the cart and the stock list
    // follow the (possibly new) customer.
    void CariSecimiAc();
    // Carries out the command of an announcement or advertisement: "#KAMPANYA#" and "#YENİ#"
    // open their tabs, any other text is searched for as the search button does.
    void AramaKomutuCalistir(const QString &arama);
    // After the start-up work: the opening advertisements, when the server has any.
    void AcilisReklamGoster();

    // Runs the login dialog; replaceable in tests. Returns whether it ended with OK.
    std::function<bool(TForm1 &)> girisDialogu;
    // Steps of the start-up background work after AnaBilgiAl, in order (worker thread), and of
    // its completion (main thread). Later screens plug in here.
    QList<std::function<void()>> acilisAdimlari;
    QList<std::function<void()>> acilisSonrasi;

    TSonucBilgisi sbilgi;
    TSQLConnection bagc;
    // The login steps of the higher layers (update download, request form, customer selection).
    TGirisAdimlari girisAdimlari;

    // Header.
    QLabel *Image1 = nullptr;
    QLabel *kullanicilbl = nullptr;
    QLabel *cariadilbl = nullptr;
    QLabel *saticilbl = nullptr;
    widgets::AnimatedPicture *RxGIFAnimator1 = nullptr;
    QToolButton *Button3 = nullptr;
    QMenu *Genelmenu = nullptr;
    // Search panel.
    QLineEdit *araedit = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *barkodModu = nullptr; // "Barkod Modu" (F9), set up by the stock-list page
    QPushButton *musteritus = nullptr;
    widgets::BusyIndicator *gifstokara = nullptr;
    widgets::BusyIndicator *gifyeniler = nullptr;
    widgets::BusyIndicator *gifkampanyali = nullptr;
    widgets::BusyIndicator *gifduyuru = nullptr;
    widgets::BusyIndicator *gifoncekiler = nullptr;
    widgets::BusyIndicator *gifekstre = nullptr;
    widgets::AnimatedPicture *RxGIFAnimator2 = nullptr;
    // Pages.
    QTabWidget *sPageControl1 = nullptr;
    QWidget *sstoklistesi = nullptr;
    QWidget *ssepet = nullptr;
    QWidget *sonceki = nullptr;
    QWidget *sccariekstre = nullptr;
    QWidget *syeniler = nullptr;
    QWidget *skampanyali = nullptr;
    QWidget *sTabSheetduyuru = nullptr;
    QWidget *sTabbakiyeler = nullptr;
    QWidget *ss = nullptr;
    // Page classes inside the tabs.
    TStokListesiSayfasi *stokListesi = nullptr;
    TSepetSayfasi *sepetSayfasi = nullptr;
    TYeniStoklarSayfasi *yeniler = nullptr;
    TKampanyaliSayfasi *kampanyali = nullptr;
    TOncekiSiparislerSayfasi *oncekiler = nullptr;
    TCariEkstreSayfasi *ekstre = nullptr;
    TBakiyelerSekmesi *bakiyeler = nullptr;
    TDuyurularSayfasi *duyurular = nullptr;
    TSanalPosSayfasi *sanalPos = nullptr;
    // The start-up content: news line, banners, advertisement count, tab counters.
    std::shared_ptr<TAcilisIcerigi> icerik;
    // Bottom.
    widgets::Marquee *kayanyazi = nullptr;
    widgets::Marquee *RealTimeMarquee1 = nullptr;
    QFrame *Panel5 = nullptr;
    // General menu items.
    QAction *M1 = nullptr;
    QAction *N4 = nullptr;
    QAction *webSitesi = nullptr;
    QAction *G1 = nullptr;
    QAction *R1 = nullptr;

    // Tab captions: the count, "=" and the tab's name; a plain name for count < 0.
    void SekmeBasligiYaz(QWidget *page, int count);

Q_SIGNALS:
    void girisTamamlandi();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildHeader(QWidget *parent);
    void buildSearchPanel(QWidget *parent);
    void buildPages(QWidget *parent);
    void buildLegend(QWidget *parent);
    void buildBottom(QWidget *parent);
    void buildMenus();
    QWidget *addPage(const char *name, const QString &caption, const QIcon &icon);
    void buildPageContents();
    void setTabCaption(QWidget *page, const QString &caption);
    void baslangicIsleriniBaslat();
    static void AnaBilgiAl(const std::shared_ptr<QPointer<TForm1>> &pencere);
    void G1Click();
    void M1Click(); // "Mail Gönder"
    void N4Click(); // "Şifre Değiştirme İsteği"

    QHash<QWidget *, QString> m_tabNames;
};
