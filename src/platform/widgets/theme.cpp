/*
 * Builds the Sapphire Kamri theme as plain data (a base style name, a palette, a style sheet and a
 * font) and applies it to a QApplication. A call is refused before any change when the sheet is
 * empty or the style cannot be created. The palette colours every widget, and the style sheet adds
 * only what a palette cannot express. Font families are resolved once, from ordered preference
 * lists, falling back to the system's sans-serif, and the font helpers build regular or bold fonts
 * from them with an optional size.
 */
#include "platform/widgets/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStyle>
#include <QStyleFactory>

namespace widgets {

namespace {

QPalette sapphirePalette()
{
    using namespace colors;
    // The two-argument setColor calls set every colour group at once, so the Disabled and Inactive
    // settings come after them to override.
    QPalette p;
    const QColor disabledText(0x8C, 0x97, 0xA9);
    p.setColor(QPalette::Window, panel);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, panelLight);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x7C, 0x8A, 0xA5));
    p.setColor(QPalette::Button, QColor(0xE3, 0xEB, 0xF7));
    p.setColor(QPalette::ButtonText, QColor(0x10, 0x29, 0x4F));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xF0, 0xF4, 0xFA));
    p.setColor(QPalette::Mid, QColor(0xA7, 0xB8, 0xD3));
    p.setColor(QPalette::Dark, QColor(0x6F, 0x86, 0xAD));
    p.setColor(QPalette::Shadow, QColor(0x2A, 0x3A, 0x57));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::Link, sapphireLight);
    p.setColor(QPalette::LinkVisited, sapphire);
    p.setColor(QPalette::ToolTipBase, sapphireDark);
    p.setColor(QPalette::ToolTipText, Qt::white);
    // One colour for all disabled text roles, so disabled labels, fields and buttons look alike.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, panelLight);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x9D, 0xAE, 0xC9));
    // Inactive highlight equals the active one, so a selection keeps its colour when the window
    // loses focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, highlightedText);
    return p;
}

// Only what a palette cannot say: tabs, menus, buttons, group boxes and tool tips. Text colours of
// buttons stay with the palette, so a window can still colour its own captions.
const char styleSheetText[] = R"css(
QTabWidget::pane {
    border: 1px solid #7F9CCB;
    top: -1px;
    background: #F5F8FC;
}
QTabBar::tab {
    color: white;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1C4D9F, stop:1 #103A82);
    border: 1px solid #0A275C;
    border-bottom: none;
    border-top-left-radius: 5px;
    border-top-right-radius: 5px;
    padding: 4px 10px;
    margin-right: 2px;
    margin-top: 2px;
}
QTabBar::tab:hover:!selected {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2A60BB, stop:1 #184A9D);
}
QTabBar::tab:selected {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4A8CEB, stop:1 #2F6FD6);
    border-color: #123F8C;
    margin-top: 0px;
}
QTabBar::tab:disabled {
    color: #A9BBDB;
}
QTabBar QToolButton {
    background: #E3EBF7;
    border: 1px solid #7F9CCB;
    border-radius: 3px;
}
QMenu {
    background: white;
    border: 1px solid #7F9CCB;
    padding: 4px 0px;
}
QMenu::item {
    padding: 6px 28px 6px 30px;
    color: #13223D;
}
QMenu::item:selected {
    background: #1E5BC6;
    color: white;
}
QMenu::item:disabled {
    color: #9AA5B8;
}
QMenu::separator {
    height: 1px;
    background: #C9D5E8;
    margin: 4px 8px;
}
QMenu::icon {
    padding-left: 6px;
}
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #DCE6F4);
    border: 1px solid #7F9CCB;
    border-radius: 4px;
    padding: 4px 12px;
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #C9DBF5);
    border-color: #2F6FD6;
}
QPushButton:pressed {
    background: #BCD1F0;
    border-color: #123F8C;
}
QPushButton:default {
    border: 2px solid #2F6FD6;
}
QPushButton:focus {
    border-color: #1E5BC6;
}
QPushButton:disabled {
    background: #EEF1F6;
    border-color: #C5CFDD;
}
QToolButton:hover {
    background: #D3E2F8;
    border: 1px solid #7F9CCB;
    border-radius: 4px;
}
QToolButton:pressed {
    background: #BCD1F0;
    border: 1px solid #123F8C;
    border-radius: 4px;
}
QGroupBox {
    border: 1px solid #A7B8D3;
    border-radius: 4px;
    margin-top: 10px;
    padding-top: 4px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0px 3px;
    color: #123F8C;
}
QToolTip {
    color: white;
    background: #0A275C;
    border: 1px solid #2F6FD6;
    padding: 3px;
}
)css";

} // namespace

Theme sapphireKamri()
{
    Theme t;
    // A QStyleFactory key; applyTheme fails if no style of this name can be created.
    t.baseStyle = QStringLiteral("Fusion");
    t.palette = sapphirePalette();
    t.styleSheet = QString::fromUtf8(styleSheetText);
    // A 13-pixel size, set in pixels rather than points.
    t.font = programFontPx(13);
    return t;
}

bool applyTheme(QApplication &app, QString *error)
{
    return applyTheme(app, sapphireKamri(), error);
}

bool applyTheme(QApplication &app, const Theme &theme, QString *error)
{
    // The reason is written only when the caller passed an error string.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Both checks come before the first change to app, so a failing call leaves style, palette,
    // font and sheet untouched.
    if (theme.styleSheet.trimmed().isEmpty())
        return fail(QStringLiteral("The style sheet of the theme is empty."));
    // Returns null for an unknown name; on success setStyle gives the new style to the
    // application.
    QStyle *style = QStyleFactory::create(theme.baseStyle);
    if (!style)
        return fail(QStringLiteral("The style \"%1\" is not available.").arg(theme.baseStyle));
    app.setStyle(style);
    app.setPalette(theme.palette);
    app.setFont(theme.font);
    app.setStyleSheet(theme.styleSheet);
    // An earlier error text is cleared, so *error is empty exactly when true is returned.
    if (error)
        error->clear();
    return true;
}

QString resolveFamily(const QStringList &preferred)
{
    // Families are tried in order and the first installed one wins; with only Verdana installed,
    // {"Tahoma", "Verdana"} gives Verdana.
    for (const QString &family : preferred) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    // If none is installed, the family that font matching picks for a generic sans-serif request
    // is used; if that comes back empty, the system's general font family is used.
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    sans.setFamilies({QStringLiteral("sans-serif")});
    const QString matched = QFontInfo(sans).family();
    if (!matched.isEmpty())
        return matched;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString programFamily()
{
    // Only a Tahoma the font system knows: the stand-in Tahoma file of the compatibility layer
    // draws "İ" without its dot at some sizes, so it is not loaded by hand. Verdana and the
    // Vera family are Tahoma's closest relatives among common free fonts.
    // Resolved once: asking the font system for a family it lacks costs a font match, and every
    // window asks for its fonts many times while it is built.
    static const QString family =
        resolveFamily({QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"),
                       QStringLiteral("Bitstream Vera Sans"), QStringLiteral("Noto Sans"),
                       QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    return family;
}

namespace {
// The style hint lets font matching fall back to a sans-serif face if the family cannot be found.
QFont makeFont(const QString &family, bool bold)
{
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    return f;
}
} // namespace

QFont programFont(qreal pointSize, bool bold)
{
    QFont f = makeFont(programFamily(), bold);
    // A size of zero or less keeps QFont's default size, so callers can set the size themselves
    // later.
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    return f;
}

QFont programFontPx(int pixelSize, bool bold)
{
    QFont f = makeFont(programFamily(), bold);
    // For example, programFontPx(0, true) gives a bold font that fitted then sizes in pixels.
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}

QFont arialFontPx(int pixelSize, bool bold)
{
    // Resolved once, on the first call, in the same way as programFamily, but from its own list
    // that begins with Arial.
    static const QString family =
        resolveFamily({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                       QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    QFont f = makeFont(family, bold);
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}

} // namespace widgets
