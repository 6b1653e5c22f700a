#pragma once
// The stock-list tab: the search from the main window's search box into the dataset `stok`,
// the grid with its width-dependent price columns, the popup menu and the add-to-cart flow.

#include "katalogbaglam.h"

#include "platform/dataset/clientdataset.h"

#include <QWidget>

#include <memory>

namespace grid {
class DataGrid;
}
class QAction;
class QMenu;
class TSekmeYukleyici;
namespace katalog {
class TBarkodModu;
}

class TStokListesiSayfasi : public QWidget {
    Q_OBJECT
public:
    explicit TStokListesiSayfasi(const TStokListesiBaglam &baglam, QWidget *parent = nullptr);
    ~TStokListesiSayfasi() override;

    // Enter in the search box: the 2-letter rule, then the search in the background.
    void araeditEnter();
    // "Ara": like Enter while the box is enabled (also used by announcements and adverts after
    // they put a text into the box).
    void SpeedButton2Click();
    // "Temizle": empties the list and the box unless a search is running.
    void SpeedButton1Click();
    // Another customer was chosen: the list is emptied and the caption reads "0=Stok Listesi".
    void ListeyiBosalt();
    // Column layout by the main window's width (wide above 1152 pixels).
    void StokKolonlariniAyarla();
    // Role layout applied once after login.
    void RolDuzeniUygula(int musteriTipi);
    // Double-click / "Sepete Ekle" on the focused row.
    void cxGrid1DBTableView1DblClick();

    // Runs on a worker with the search's own clone of the connection: fills `stok` for the
    // text; true on failure (no connection, an error of the call, or a result without IND1).
    static bool StokAra(TSQLConnection &klon, const TSonucBilgisi &sbilgi, const QString &kod,
                        data::ClientDataSet &stok, int &kayitSayisi);

    data::ClientDataSet &stok() { return *m_stok; }
    grid::DataGrid *cxGrid1 = nullptr;
    // The grid's menu: "Sepete Ekle", "Sipariş Bakiyeleriniz" (no action), "Siparişleri Göster".
    QMenu *popstok = nullptr;
    QAction *S2 = nullptr;
    QAction *B1 = nullptr;
    QAction *S3 = nullptr;
    bool aramaSuruyor() const;
    // The barcode counter's panel beside the grid (shown while the mode is on); while it is on,
    // Enter in the search box queues a scan instead of searching.
    katalog::TBarkodModu *barkodModu = nullptr;

Q_SIGNALS:
    // "Siparişleri Göster": every order line of the focused stock.
    void siparisleriGosterIstendi(int stokno);
    // A search has ended (after the caption and any message).
    void aramaBitti(bool hata);

private:
    void buildMenu();
    void basligiYaz(const QString &caption);
    int pencereGenisligi() const;

    TStokListesiBaglam m_baglam;
    // Shared with a running search, which may outlive the page.
    std::shared_ptr<data::ClientDataSet> m_stok = std::make_shared<data::ClientDataSet>();
    TSekmeYukleyici *m_yukleyici = nullptr;
};
