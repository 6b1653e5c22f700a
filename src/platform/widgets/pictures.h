#pragma once
// The program's own pictures, drawn at run time at any size: logo, icons, stock-state pictures,
// banner and placeholder. Main thread only (they are pixmaps).

#include "platform/widgets/imagelist.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

namespace widgets {

enum class Icon {
    // search panel and general menu
    Search,
    Clear,
    GeneralMenu,
    Mail,
    PasswordRequest,
    WebSite,
    Exit,
    Reports,
    // tabs
    StockList,
    Cart,
    PreviousOrders,
    Statement,
    NewStock,
    Campaign,
    Announcements,
    Balances,
    VirtualPos,
    Customers,
    // stock states
    StateInStock,
    StateSpecialOrder,
    StateOnTheWay,
    StateNotAvailable,
    StateSupplying,
    StateCallUs,
    // grid marks and buttons
    HasPicture,
    FlagOff,
    FlagOn,
    SelectAll,
    UnselectAll,
    Previous,
    Next,
    Close,
};

// An icon as a square picture of `size` pixels (device independent).
QPixmap iconPixmap(Icon icon, int size);
// An icon with pictures at 16, 24, 32 and 48 pixels.
QIcon icon(Icon icon);

// The program's icon (the desktop's, the windows'): drawn from its SVG at the usual sizes.
QIcon programIcon();

// A photo (a part's picture) for a place of `box` device-independent pixels: shrunk to fit,
// never enlarged, the same size on screen at any scale and sharp at the pixel ratio `dpr`.
QPixmap fittedPhoto(const QImage &photo, QSize box, qreal dpr);
// The same as an image, with its pixel ratio set; safe on any thread.
QImage fittedImage(const QImage &photo, QSize box, qreal dpr);

// "Kolvex Otomotiv B2B" logo on a transparent background.
QPixmap logo(QSize size = QSize(230, 100));
// Shown where a part has no picture.
QPixmap noPicture(QSize size);
// Built-in main banner: frames of a light sweeping over the program's name.
QList<QPixmap> defaultBannerFrames(QSize size = QSize(409, 100));
constexpr int defaultBannerInterval = 80;
// Background of the login dialog: deep sapphire at the top, light at the bottom.
QPixmap loginBackground(QSize size = QSize(368, 550));

// Image lists of the main window. The indices are the ones the windows refer to.
namespace tabimage {
constexpr int stockList = 0, statement = 1, customers = 2, previousOrders = 3, reports = 4,
              announcements = 5, campaign = 6, balances = 7, cart = 8, mail = 9, newStock = 10,
              webSite = 11, virtualPos = 12;
}
ImageList tabImages();          // 32 × 32, indices of tabimage
ImageList stateImages();        // 24 × 24; pictures 3, 6, 7 and 9 are empty
ImageList generalMenuImages();  // 48 × 48; 0 = general menu button
ImageList flagImages();         // 20 × 20; 0 = flag off, 1 = flag on (new, campaign)
ImageList pictureMarkImages();  // 20 × 20; 0 = the part has a picture
ImageList selectionImages();    // 24 × 24; 0 = select all, 1 = clear the selection
ImageList advertImages();       // 32 × 32; 0 = next, 1 = previous, 2 = close

// Index in stateImages() for a stock-state code (DURUM 0–5); -1 for any other code.
int stateImageIndex(int durum);
// The state picture for a code; a null pixmap for an unknown code.
QPixmap statePicture(int durum, int size = 24);

} // namespace widgets
