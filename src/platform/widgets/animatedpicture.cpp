/*
 * Shows one picture at a time from two sources: a QMovie that reads in-memory bytes for animated
 * images, or a list of pixmaps stepped by frameTimer_ for strips and stills. Each loader first
 * calls reset() to drop both sources, then pictureReplaced() to refit the height, restart playback
 * and repaint. Playback runs only while start() is wanted, there is more than one frame and the
 * widget is visible. For that reason updatePlayback() runs again after each of these changes,
 * including show and hide.
 */
#include "platform/widgets/animatedpicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QMovie>
#include <QPainter>

namespace widgets {

AnimatedPicture::AnimatedPicture(QWidget *parent) : QWidget(parent)
{
    // PreciseTimer keeps short frame intervals close to the milliseconds asked for.
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &AnimatedPicture::nextFrame);
}

AnimatedPicture::~AnimatedPicture()
{
    // Deletes the movie before the buffer it reads from; the buffer has no parent, so only reset()
    // frees it.
    reset();
}

void AnimatedPicture::reset()
{
    frameTimer_.stop();
    frames_.clear();
    frame_ = 0;
    if (movie_) {
        // Disconnecting first keeps the frame lambda, which repaints and emits frameChanged, from
        // running while the movie is torn down.
        movie_->disconnect(this);
        movie_->stop();
        delete movie_;
        movie_ = nullptr;
    }
    // The movie reads from this buffer and the buffer from movieBytes_, so they are released in
    // that order.
    delete movieBuffer_;
    movieBuffer_ = nullptr;
    movieBytes_.clear();
}

bool AnimatedPicture::load(const QByteArray &bytes)
{
    reset();
    int count = 0;
    QImage still;
    {
        // A throwaway reader only counts frames and, for one frame or fewer, decodes the still
        // here; the probe buffer and reader are gone before any movie is built.
        QBuffer probe;
        probe.setData(bytes);
        probe.open(QIODevice::ReadOnly);
        QImageReader reader(&probe);
        reader.setDecideFormatFromContent(true);
        if (!bytes.isEmpty() && reader.canRead()) {
            // Formats without animation count as one frame: a PNG gives 1 and is read as a still,
            // while an animated GIF with 8 frames gives 8 and goes to QMovie.
            count = reader.supportsAnimation() ? reader.imageCount() : 1;
            if (count <= 1)
                still = reader.read();
        }
    }

    if (count > 1) {
        // The buffer keeps a pointer to movieBytes_, so the bytes are copied into the member,
        // which lives as long as the movie, instead of being read from the caller's array.
        movieBytes_ = bytes;
        movieBuffer_ = new QBuffer(&movieBytes_);
        movieBuffer_->open(QIODevice::ReadOnly);
        movie_ = new QMovie(movieBuffer_, QByteArray(), this);
        // CacheNone decodes frames as they are shown instead of keeping every frame.
        movie_->setCacheMode(QMovie::CacheNone);
        // The first frame must decode, or the bytes are not shown at all.
        if (!movie_->isValid() || !movie_->jumpToFrame(0) || movie_->currentPixmap().isNull()) {
            // On failure the widget stays empty; pictureReplaced() still runs, so the height and
            // signals follow.
            reset();
        } else {
            connect(movie_, &QMovie::frameChanged, this, [this](int frame) {
                update();
                Q_EMIT frameChanged(frame);
            });
        }
    } else if (!still.isNull()) {
        frames_.append(QPixmap::fromImage(still));
    }
    pictureReplaced();
    // False for empty or unreadable bytes and for a movie whose first frame failed.
    return hasPicture();
}

void AnimatedPicture::setFrames(const QList<QPixmap> &frames, int intervalMs)
{
    reset();
    for (const QPixmap &frame : frames) {
        // Null pixmaps are dropped, so an empty list or a list of only null frames leaves no
        // picture.
        if (!frame.isNull())
            frames_.append(frame);
    }
    // Intervals below 10 ms, including the 0 passed by setPicture(), are raised to 10.
    frameTimer_.setInterval(std::max(10, intervalMs));
    pictureReplaced();
}

bool AnimatedPicture::setFrameStrip(const QPixmap &strip, int frameWidth, int intervalMs)
{
    QList<QPixmap> frames;
    if (!strip.isNull() && frameWidth > 0) {
        // frameWidth is in device-independent pixels and the strip in physical ones. At pixel
        // ratio 2 a frameWidth of 24 cuts 48-pixel slices, so a 200-pixel strip gives frames at 0,
        // 48, 96 and 144, and the last 8 pixels are dropped.
        const int physicalWidth = qRound(frameWidth * strip.devicePixelRatio());
        for (int x = 0; x + physicalWidth <= strip.width(); x += physicalWidth)
            frames.append(strip.copy(x, 0, physicalWidth, strip.height()));
    }
    setFrames(frames, intervalMs);
    return hasPicture();
}

void AnimatedPicture::setPicture(const QPixmap &picture)
{
    // One frame never animates, because isAnimated() and nextFrame() need at least two.
    setFrames({picture}, 0);
}

void AnimatedPicture::clear()
{
    reset();
    pictureReplaced();
}

bool AnimatedPicture::hasPicture() const
{
    return movie_ || !frames_.isEmpty();
}

int AnimatedPicture::frameCount() const
{
    // A movie reporting a frame count of 0 or less still counts as one frame.
    if (movie_)
        return std::max(1, movie_->frameCount());
    return int(frames_.size());
}

int AnimatedPicture::currentFrame() const
{
    return movie_ ? movie_->currentFrameNumber() : frame_;
}

QPixmap AnimatedPicture::currentPixmap() const
{
    if (movie_)
        return movie_->currentPixmap();
    return frames_.isEmpty() ? QPixmap() : frames_.at(frame_);
}

QSize AnimatedPicture::pictureSize() const
{
    const QPixmap pixmap = currentPixmap();
    return pixmap.isNull() ? QSize() : pixmap.deviceIndependentSize().toSize();
}

void AnimatedPicture::start()
{
    // reset() leaves wantRunning_ alone, so a stop() before a load keeps the next animation from
    // playing.
    wantRunning_ = true;
    updatePlayback();
}

void AnimatedPicture::stop()
{
    wantRunning_ = false;
    updatePlayback();
}

bool AnimatedPicture::isRunning() const
{
    return wantRunning_ && isAnimated();
}

void AnimatedPicture::updatePlayback()
{
    // Hidden widgets do not animate; showEvent() and hideEvent() call back here.
    const bool play = wantRunning_ && isAnimated() && isVisible();
    if (movie_) {
        // A movie that never ran is started, a paused one resumes where it was held, and a running
        // one is paused rather than stopped so it keeps its frame.
        if (play && movie_->state() == QMovie::NotRunning)
            movie_->start();
        else if (play && movie_->state() == QMovie::Paused)
            movie_->setPaused(false);
        else if (!play && movie_->state() == QMovie::Running)
            movie_->setPaused(true);
    } else if (play) {
        if (!frameTimer_.isActive())
            frameTimer_.start();
    } else {
        frameTimer_.stop();
    }
}

void AnimatedPicture::nextFrame()
{
    // Also guards a timer tick when the list has zero or one frame.
    if (frames_.size() < 2)
        return;
    // Wraps around; with 3 frames the sequence is 0, 1, 2, 0.
    frame_ = (frame_ + 1) % int(frames_.size());
    update();
    Q_EMIT frameChanged(frame_);
}

void AnimatedPicture::pictureReplaced()
{
    if (autoHeight_)
        setFixedHeight(hasPicture() ? pictureSize().height() : 0);
    updateGeometry();
    updatePlayback();
    update();
    Q_EMIT pictureChanged();
}

void AnimatedPicture::setFit(Fit fit)
{
    fit_ = fit;
    update();
}

void AnimatedPicture::setCentered(bool centered)
{
    centered_ = centered;
    update();
}

void AnimatedPicture::setAutoHeight(bool on)
{
    autoHeight_ = on;
    if (on) {
        setFixedHeight(hasPicture() ? pictureSize().height() : 0);
    } else {
        // Undoes the fixed height that was set while auto height was on.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

QSize AnimatedPicture::sizeHint() const
{
    const QSize size = pictureSize();
    // An empty widget hints 0 × 0 instead of an invalid size.
    return size.isValid() ? size : QSize(0, 0);
}

void AnimatedPicture::paintEvent(QPaintEvent *)
{
    const QPixmap pixmap = currentPixmap();
    if (pixmap.isNull())
        return;
    const QSizeF natural = pixmap.deviceIndependentSize();
    QSizeF target = natural;
    // Stretch ignores the proportions. Proportional takes the largest size that fits inside the
    // widget, so a 50 × 50 picture in a 200 × 100 widget becomes 100 × 100. None keeps the natural
    // size.
    if (fit_ == Fit::Stretch)
        target = QSizeF(size());
    else if (fit_ == Fit::Proportional)
        target = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QPointF origin(0, 0);
    if (centered_)
        origin = QPointF((width() - target.width()) / 2.0, (height() - target.height()) / 2.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is in physical pixels, so a high-ratio pixmap is drawn whole into the
    // device-independent target.
    painter.drawPixmap(QRectF(origin, target), pixmap, QRectF(pixmap.rect()));
}

void AnimatedPicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updatePlayback();
}

void AnimatedPicture::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updatePlayback();
}

} // namespace widgets
