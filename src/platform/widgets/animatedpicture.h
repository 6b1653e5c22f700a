#pragma once
// Shows an animated GIF from bytes, a strip of frames or a still picture (banners, wait pictures).

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QBuffer;
class QMovie;

namespace widgets {

class AnimatedPicture : public QWidget {
    Q_OBJECT
public:
    enum class Fit {
        None,         // natural size
        Stretch,      // fills the widget
        Proportional, // as large as fits, keeping the proportions
    };

    explicit AnimatedPicture(QWidget *parent = nullptr);
    ~AnimatedPicture() override;

    // Loads a picture from bytes: an animated GIF plays, any other readable picture (GIF, JPEG, PNG,
    // BMP) is shown still. Bytes that are no readable picture leave the widget empty; returns
    // whether a picture is shown.
    bool load(const QByteArray &bytes);
    // Plays the frames one after another, each for intervalMs.
    void setFrames(const QList<QPixmap> &frames, int intervalMs);
    // Cuts a strip of frames laid side by side (each frameWidth wide) and plays them.
    bool setFrameStrip(const QPixmap &strip, int frameWidth, int intervalMs);
    void setPicture(const QPixmap &picture);
    void clear();

    bool hasPicture() const;
    bool isAnimated() const { return frameCount() > 1; }
    int frameCount() const;
    int currentFrame() const;
    QPixmap currentPixmap() const;
    QSize pictureSize() const;

    // Animations play when loaded; stop() holds the current frame, start() goes on.
    void start();
    void stop();
    bool isRunning() const;

    void setFit(Fit fit);
    Fit fit() const { return fit_; }
    void setCentered(bool centered);
    bool isCentered() const { return centered_; }
    // Takes the height of its picture (0 without one), as the upper banner strip does.
    void setAutoHeight(bool on);
    bool autoHeight() const { return autoHeight_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void frameChanged(int frame);
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reset();
    void pictureReplaced();
    void updatePlayback();
    void nextFrame();

    QList<QPixmap> frames_;   // still picture or frames of a strip
    int frame_ = 0;
    QTimer frameTimer_;
    QMovie *movie_ = nullptr;
    QBuffer *movieBuffer_ = nullptr;
    QByteArray movieBytes_;
    bool wantRunning_ = true;
    Fit fit_ = Fit::Stretch;
    bool centered_ = true;
    bool autoHeight_ = false;
};

} // namespace widgets
