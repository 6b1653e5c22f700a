#pragma once
// A line of items that scrolls continuously from right to left (news line, lower banner).

#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QTextDocument;

namespace widgets {

class Marquee : public QWidget {
    Q_OBJECT
public:
    enum class TextStyle { Plain, Html };
    using ItemPainter = std::function<void(QPainter &, const QRect &)>;

    explicit Marquee(QWidget *parent = nullptr);

    // Replaces all items by one text item (none when the text is blank) and starts scrolling over
    // from the right edge.
    void setText(const QString &text, TextStyle style = TextStyle::Html);
    // The items as plain text, separated by blanks (also the accessible name).
    QString text() const;

    // Items scroll one after another, itemSpacing() pixels apart. Text items are drawn in the
    // widget's font and palette (WindowText on Window), vertically centred.
    void addText(const QString &text, TextStyle style = TextStyle::Html);
    void addPicture(const QPixmap &picture);
    // An item drawn by the caller into a rectangle of the given width and the widget's height.
    void addDrawnItem(int width, ItemPainter painter);
    void clear();
    int itemCount() const { return int(items_.size()); }

    void setItemSpacing(int pixels);
    int itemSpacing() const { return spacing_; }
    // Speed in pixels per second (default 60); 0 holds the line still.
    void setSpeed(qreal pixelsPerSecond);
    qreal speed() const { return speed_; }
    // Holds the line while the mouse rests on it (default off).
    void setPauseOnHover(bool pause);
    bool pauseOnHover() const { return pauseOnHover_; }

    void start();
    void stop();
    bool isRunning() const { return running_; }
    bool isPaused() const { return pauseOnHover_ && hovered_; }
    // Puts the line back at the right edge.
    void restart();

    // Left edge of the first item relative to the widget; starts at width() and decreases.
    qreal position() const { return position_; }
    // Width of all items with their spacing.
    int contentWidth() const;
    // Moves the line as if `milliseconds` had passed; the timer calls this. When the last item has
    // left on the left, the line comes in again from the right edge.
    void advance(qint64 milliseconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Emitted when the line has gone through once and comes in again.
    void wrapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item {
        enum class Kind { Text, Picture, Drawn } kind = Kind::Text;
        std::shared_ptr<QTextDocument> document; // text items, laid out on one line
        QPixmap picture;
        ItemPainter painter;
        int width = 0;
    };

    void addItem(Item item);
    void layoutItem(Item &item) const;
    void relayout();
    void paintItem(QPainter &painter, const Item &item, const QRect &rect) const;
    void updateTimer();
    void updateAccessibleName();
    void tick();

    QList<Item> items_;
    int spacing_ = 5;
    qreal speed_ = 60.0;
    bool pauseOnHover_ = false;
    bool hovered_ = false;
    bool running_ = false;
    qreal position_ = 0.0;
    bool atStart_ = true; // not moved since restart(): follows the right edge on resize
    QTimer timer_;
    QElapsedTimer clock_;
};

} // namespace widgets
