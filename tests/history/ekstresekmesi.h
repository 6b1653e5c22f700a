#pragma once
// The statement tab in a window of its own, loaded from the test server.

#include "gecmisortami.h"

#include "history/tcariekstresayfasi.h"
#include "platform/widgets/busyindicator.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

struct EkstreSekmesi {
    explicit EkstreSekmesi(GecmisOrtami &o)
    {
        auto *l = new QVBoxLayout(&w);
        gif = new widgets::BusyIndicator(&w);
        sayfa = new TCariEkstreSayfasi(o.baglam(), gif, &w);
        l->addWidget(sayfa);
        w.resize(1300, 600);
    }
    // Shows the tab and waits for its load.
    bool goster()
    {
        QSignalSpy yuklendi(sayfa, &TCariEkstreSayfasi::yuklendi);
        w.show();
        return yuklendi.wait(15000);
    }
    QWidget w;
    widgets::BusyIndicator *gif;
    TCariEkstreSayfasi *sayfa;
};
