#pragma once
// The "Sapphire Kamri" look: a palette and a style sheet on the Fusion style, and the program's fonts.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace widgets {

// Colours of the look, for widgets and pictures that draw themselves.
namespace colors {
inline const QColor sapphire{0x12, 0x3F, 0x8C};      // title bars, tabs, headers
inline const QColor sapphireDark{0x0A, 0x27, 0x5C};  // borders, pressed states
inline const QColor sapphireLight{0x2F, 0x6F, 0xD6}; // selected tab, hover, accents
inline const QColor sky{0xA9, 0xC8, 0xF2};           // soft accents
inline const QColor panel{0xE8, 0xEE, 0xF7};         // window and panel background
inline const QColor panelLight{0xF5, 0xF8, 0xFC};    // alternate rows, light panels
inline const QColor text{0x13, 0x22, 0x3D};
inline const QColor highlight{0x1E, 0x5B, 0xC6};
inline const QColor highlightedText{0xFF, 0xFF, 0xFF};
inline const QColor legendText{0x43, 0x4C, 0x58};    // captions of the status legend
} // namespace colors

struct Theme {
    QString baseStyle;   // name for QStyleFactory
    QPalette palette;
    QString styleSheet;
    QFont font;
};

// The "Sapphire Kamri" theme as data; applyTheme(app) applies exactly this.
Theme sapphireKamri();

// Applies the theme to the application. When it cannot be applied (base style missing, empty style
// sheet) nothing is changed, the default look stays, false is returned and *error says why.
bool applyTheme(QApplication &app, QString *error = nullptr);
bool applyTheme(QApplication &app, const Theme &theme, QString *error = nullptr);

// First family of `preferred` the font database knows; otherwise the system's sans-serif family.
QString resolveFamily(const QStringList &preferred);

// Tahoma where installed, otherwise the closest sans-serif (Verdana, DejaVu Sans, ...).
QString programFamily();
QFont programFont(qreal pointSize, bool bold = false);
QFont programFontPx(int pixelSize, bool bold = false);
// Arial or a metric-compatible sans-serif (news line, grid headers).
QFont arialFontPx(int pixelSize, bool bold = false);

} // namespace widgets
