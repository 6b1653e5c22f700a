#pragma once
// The opening advertisements: after start-up the distributor's pictures with a title, one at a
// time, paged with "Önceki Reklam" / "Sonraki Reklam" or the arrow keys. A click on a picture
// that carries a command closes the dialog with OK; the caller carries the command out.

#include "remote/records/baglantiu.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>

#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;
class TSQLConnection;

namespace widgets {
class BusyIndicator;
}

// The advertisement picture: fitted into its area, enlarged by its zoom slider, and pressed like a
// button (mouse, Space or Enter, the accessibility "press" action).
class TReklamResmi : public QAbstractButton {
    Q_OBJECT
public:
    explicit TReklamResmi(QWidget *parent = nullptr);

    void setResim(const QImage &resim);
    const QImage &resim() const { return m_resim; }

    QSlider *yakinlik = nullptr; // zoom in percent, 100 = fitted

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_resim;
};

class Tacilisreklam : public QDialog {
    Q_OBJECT
public:
    explicit Tacilisreklam(QWidget *owner = nullptr);
    ~Tacilisreklam() override;

    // Keeps its own clone of `bag` and copy of `bilgi`, centres on `sahip` and loads position 1.
    void Ac(QWidget *sahip, TSQLConnection &bag, const TSonucBilgisi &bilgi);

    // Loads the advertisement at one-based position i in the background; the buttons and the
    // arrow keys are blocked until it has been shown.
    void REsimGoster(int i);
    bool yukleniyor() const { return m_yukleniyor; }

    void Button1Click();    // previous
    void Button2Click();    // next
    void Button1xxxClick(); // "Kapat"
    void cxImage1Click();
    // Sees every key first. Left and right page; Tab, Space and Enter work the focused control,
    // a modifier alone does nothing; any other key closes with the cancel result. True when the
    // key was consumed.
    bool FormKeyDown(const QKeyEvent &event);

    std::shared_ptr<TSQLConnection> con;
    TSonucBilgisi Bilgim;
    int sirasi = 0;
    int adet = 0;
    QString arama;

    QLabel *Label1 = nullptr;
    TReklamResmi *cxImage1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    widgets::BusyIndicator *gifstokara = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button1xxx = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Yukleme;
    void yuklemeBitti(const Yukleme &y);
    void siraYaz();

    bool m_yukleniyor = false;
};

// Shows the opening advertisements modally when there are any (adet above 0). Returns the command
// of the advertisement whose picture was clicked; empty when the dialog was closed otherwise or
// the picture carries none. The dialog has been freed when this returns.
QString AcilisReklamlariniGoster(QWidget *sahip, TSQLConnection &bag, const TSonucBilgisi &bilgi, int adet);
