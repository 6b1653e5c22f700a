#pragma once
// A small spinning activity indicator shown while a load runs.

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace widgets {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    // start() shows the indicator and spins it; stop() stops it and, unless hidesWhenStopped() is
    // off, hides it. A new indicator is stopped (and hidden).
    void start();
    void stop();
    bool isSpinning() const { return spinning_; }

    void setHidesWhenStopped(bool hide);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setColor(const QColor &color);
    QColor color() const { return color_; }
    // Time for one step of the 12 spokes.
    void setStepInterval(int ms);
    int stepInterval() const { return timer_.interval(); }
    // Index of the leading spoke, 0..11.
    int step() const { return step_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();

    QTimer timer_;
    QColor color_;
    int step_ = 0;
    bool spinning_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace widgets
