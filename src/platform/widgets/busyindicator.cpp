/*
 * Draws a ring of 12 spokes whose opacity trails behind a leading spoke that a timer moves on. The
 * timer runs only while the indicator is spinning and visible, and start(), stop(), show and hide
 * each check that again.
 */
#include "platform/widgets/busyindicator.h"

#include "platform/widgets/theme.h"

#include <QPainter>

namespace widgets {

namespace {
constexpr int spokes = 12;
}

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent), color_(colors::sapphireLight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // 80 ms per step is about one turn per second, since 12 × 80 = 960 ms.
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
    // A new indicator starts out hidden and stopped.
    setVisible(false);
}

void BusyIndicator::start()
{
    spinning_ = true;
    show();
    updateTimer();
}

void BusyIndicator::stop()
{
    spinning_ = false;
    if (hidesWhenStopped_)
        hide();
    updateTimer();
    update();
}

void BusyIndicator::setHidesWhenStopped(bool hide)
{
    hidesWhenStopped_ = hide;
    // Turning hiding off does not show a stopped indicator.
    if (hide && !spinning_)
        setVisible(false);
}

void BusyIndicator::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void BusyIndicator::setStepInterval(int ms)
{
    timer_.setInterval(std::max(10, ms));
}

void BusyIndicator::updateTimer()
{
    if (spinning_ && isVisible())
        timer_.start();
    else
        timer_.stop();
}

QSize BusyIndicator::sizeHint() const
{
    return {28, 27};
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    if (side < 4)
        return;
    p.translate(width() / 2.0, height() / 2.0);
    // For the 28 × 27 hint, a side of 27 gives outer 12.5, inner about 5.6 and thickness 3. Each
    // line ends half a thickness short of outer, so its round cap stays inside.
    const qreal outer = side / 2.0 - 1.0;
    const qreal inner = outer * 0.45;
    const qreal thickness = std::max<qreal>(1.5, side / 9.0);
    QPen pen;
    pen.setWidthF(thickness);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is solid; the ones behind it fade out.
        const int behind = (step_ - i + spokes) % spokes;
        QColor c = color_;
        // At step 3, spoke 3 has full alpha; spoke 4 is 11 behind, and its 1 − 11/12 is raised to
        // the floor of 0.15. A stopped indicator draws every spoke at 0.35.
        c.setAlphaF(spinning_ ? std::max(0.15, 1.0 - behind / qreal(spokes)) : 0.35);
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(i * 360.0 / spokes);
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + thickness / 2.0));
        p.restore();
    }
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

} // namespace widgets
