/*
 * Implements a scrolling line of text, picture and caller-drawn items. Adding an item measures its
 * width once in layoutItem, and font or style changes measure them all again; contentWidth sums
 * those widths with the spacing. A precise timer calls tick about every 16 ms, which passes the
 * elapsed time to advance. advance moves position_ left and wraps it back to the right edge, and
 * paintEvent draws the visible items from position_ onward. The timer runs only while started,
 * visible and with a positive speed.
 */
#include "platform/widgets/marquee.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>
#include <limits>

namespace widgets {

namespace {
constexpr int frameInterval = 16;       // about 60 frames a second
constexpr qint64 longestStep = 250;     // a stalled event loop does not make the line jump

// Markup from outside shows as formatted text only: nothing it names is loaded (no local or
// remote pictures, style sheets or files), and pictures are dropped from the text.
class SafeDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// The iterator is advanced before a deletion so the fragment being removed was already read; after
// deleting, iteration restarts at the block's start.
void removePictures(QTextDocument &doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd();) {
            const QTextFragment fragment = it.fragment();
            ++it;
            if (fragment.isValid() && fragment.charFormat().isImageFormat()) {
                QTextCursor c(&doc);
                c.setPosition(fragment.position());
                c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                c.removeSelectedText();
                it = block.begin(); // the block's fragments changed
            }
        }
    }
}
} // namespace

Marquee::Marquee(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    timer_.setInterval(frameInterval);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Marquee::tick);
}

void Marquee::setText(const QString &text, TextStyle style)
{
    items_.clear();
    // Blank text adds no item, so addItem never runs and the accessible name must be refreshed
    // here.
    if (!text.trimmed().isEmpty())
        addText(text, style);
    else
        updateAccessibleName();
    // Restarting before start makes new text enter from the right even when the timer was already
    // running.
    restart();
    start();
}

QString Marquee::text() const
{
    QStringList parts;
    for (const Item &item : items_) {
        if (item.document)
            parts << item.document->toPlainText();
    }
    return parts.join(QLatin1Char(' '));
}

void Marquee::addText(const QString &text, TextStyle style)
{
    Item item;
    item.kind = Item::Kind::Text;
    item.document = std::make_shared<SafeDocument>();
    item.document->setDocumentMargin(0);
    item.document->setUndoRedoEnabled(false);
    if (style == TextStyle::Html) {
        item.document->setHtml(text);
        removePictures(*item.document);
    } else {
        // Line breaks become blanks so plain text stays on one line; CRLF is replaced first so it
        // turns into one blank, not two.
        QString line = text;
        line.replace(QLatin1String("\r\n"), QLatin1String(" "));
        line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        item.document->setPlainText(line);
    }
    addItem(std::move(item));
}

void Marquee::addPicture(const QPixmap &picture)
{
    Item item;
    item.kind = Item::Kind::Picture;
    item.picture = picture;
    addItem(std::move(item));
}

void Marquee::addDrawnItem(int width, ItemPainter painter)
{
    Item item;
    item.kind = Item::Kind::Drawn;
    // Negative widths count as 0 so neither contentWidth nor the paint loop steps backwards.
    item.width = std::max(0, width);
    item.painter = std::move(painter);
    addItem(std::move(item));
}

void Marquee::addItem(Item item)
{
    // Measured before storing, so contentWidth is current as soon as the item is appended.
    layoutItem(item);
    items_.append(std::move(item));
    updateAccessibleName();
    updateGeometry();
    update();
}

void Marquee::clear()
{
    items_.clear();
    updateAccessibleName();
    updateGeometry();
    update();
}

void Marquee::layoutItem(Item &item) const
{
    switch (item.kind) {
    case Item::Kind::Text: {
        QTextDocument &doc = *item.document;
        doc.setDefaultFont(font());
        // A text width of -1 turns off wrapping, so idealWidth is the whole text's width on one
        // line.
        doc.setTextWidth(-1);
        item.width = int(std::ceil(doc.idealWidth()));
        break;
    }
    case Item::Kind::Picture:
        item.width = int(std::ceil(item.picture.deviceIndependentSize().width()));
        break;
    case Item::Kind::Drawn:
        break;
    }
}

void Marquee::relayout()
{
    for (Item &item : items_)
        layoutItem(item);
    updateGeometry();
    update();
}

int Marquee::contentWidth() const
{
    if (items_.isEmpty())
        return 0;
    // Summed in 64 bits and clamped to int's maximum; e.g. items 100, 50 and 30 wide with spacing
    // 5 give 10 + 180 = 190.
    qint64 total = qint64(spacing_) * (items_.size() - 1);
    for (const Item &item : items_)
        total += item.width;
    return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

void Marquee::setItemSpacing(int pixels)
{
    spacing_ = std::max(0, pixels);
    update();
}

void Marquee::setSpeed(qreal pixelsPerSecond)
{
    // NaN and infinities become 0, which stops the timer through updateTimer.
    speed_ = std::isfinite(pixelsPerSecond) ? std::max<qreal>(0.0, pixelsPerSecond) : 0.0;
    updateTimer();
}

void Marquee::setPauseOnHover(bool pause)
{
    pauseOnHover_ = pause;
}

void Marquee::start()
{
    running_ = true;
    updateTimer();
}

void Marquee::stop()
{
    running_ = false;
    updateTimer();
}

void Marquee::restart()
{
    position_ = width();
    atStart_ = true;
    update();
}

void Marquee::updateTimer()
{
    const bool active = running_ && isVisible() && speed_ > 0;
    if (active && !timer_.isActive()) {
        // The clock restarts only when the timer starts, so the first tick measures from now, not
        // from an earlier stop.
        clock_.start();
        timer_.start();
    } else if (!active) {
        timer_.stop();
    }
}

void Marquee::tick()
{
    // The clock restarts on every tick, paused or not, so hovering time is never made up later. A
    // gap over 250 ms counts as 250 ms.
    const qint64 elapsed = std::min(clock_.restart(), longestStep);
    if (!isPaused())
        advance(elapsed);
}

void Marquee::advance(qint64 milliseconds)
{
    if (milliseconds <= 0 || speed_ <= 0)
        return;
    position_ -= speed_ * qreal(milliseconds) / 1000.0;
    atStart_ = false;
    const qreal content = contentWidth();
    if (position_ + content < 0) {
        // Once the line has left on the left it comes in again at the right edge.
        const qreal cycle = qreal(width()) + content;
        const qreal behind = -(position_ + content);
        // Example: width 200, content 300, position reaching -310: behind is 10 and cycle 500, so
        // the line re-enters at 190, keeping the overshoot.
        position_ = cycle > 0 ? width() - std::fmod(behind, cycle) : qreal(width());
        Q_EMIT wrapped();
    }
    update();
}

void Marquee::paintItem(QPainter &painter, const Item &item, const QRect &rect) const
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    switch (item.kind) {
    case Item::Kind::Text: {
        const QTextDocument &doc = *item.document;
        const qreal y = (rect.height() - doc.size().height()) / 2.0;
        painter.translate(rect.x(), rect.y() + y);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // Text uses the foreground role's colour, so documents without their own colours follow
        // the widget palette.
        context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
        doc.documentLayout()->draw(&painter, context);
        break;
    }
    case Item::Kind::Picture: {
        const qreal y = (rect.height() - item.picture.deviceIndependentSize().height()) / 2.0;
        painter.drawPixmap(QPointF(rect.x(), rect.y() + y), item.picture);
        break;
    }
    case Item::Kind::Drawn:
        if (item.painter)
            item.painter(painter, rect);
        break;
    }
    painter.restore();
}

void Marquee::paintEvent(QPaintEvent *)
{
    if (items_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rounding puts items on whole pixels. The loop stops at the first item starting past the
    // right edge and skips items ending at or left of 0.
    qreal x = std::round(position_);
    for (const Item &item : items_) {
        if (x >= width())
            break;
        if (x + item.width > 0)
            paintItem(painter, item, QRect(int(x), 0, item.width, height()));
        x += item.width + spacing_;
    }
}

void Marquee::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Until the line has moved, it keeps following the right edge as the widget resizes.
    if (atStart_)
        position_ = width();
}

void Marquee::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void Marquee::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void Marquee::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    QWidget::enterEvent(event);
}

void Marquee::leaveEvent(QEvent *event)
{
    hovered_ = false;
    QWidget::leaveEvent(event);
}

void Marquee::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Font and style changes alter text widths, so every item is measured again; palette changes
    // only need a repaint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
    else if (event->type() == QEvent::PaletteChange)
        update();
}

void Marquee::updateAccessibleName()
{
    setAccessibleName(text());
}

QSize Marquee::sizeHint() const
{
    // Font height plus 4, raised to the tallest picture or text item; drawn items take the
    // widget's height and do not count here.
    int h = fontMetrics().height() + 4;
    for (const Item &item : items_) {
        if (item.kind == Item::Kind::Picture)
            h = std::max(h, int(std::ceil(item.picture.deviceIndependentSize().height())));
        else if (item.kind == Item::Kind::Text)
            h = std::max(h, int(std::ceil(item.document->size().height())));
    }
    return {200, h};
}

QSize Marquee::minimumSizeHint() const
{
    return {0, 0};
}

} // namespace widgets
