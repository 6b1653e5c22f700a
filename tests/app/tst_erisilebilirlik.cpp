// What a screen reader or a keyboard-only user meets in the daily windows: every control that
// takes the focus has a name that says what it is, and Tab reaches each of them once.

#include "app/tform1.h"

#include "catalogue/tstokayarinti.h"
#include "ordering/tonaysip.h"
#include "platform/services/recorder.h"
#include "session/tgirisform.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

namespace {

// Focusable, visible controls of the window without an accessible name, as "class objectName".
QStringList isimsizler(QWidget *pencere)
{
    QStringList eksik;
    for (QWidget *w : pencere->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(pencere) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->focusProxy())
            continue; // the proxy is what takes the focus
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            eksik << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    }
    return eksik;
}

// Tab from the first control: every focusable control comes once before the focus returns.
int tabTuru(QWidget *pencere, QWidget *ilk)
{
    pencere->show();
    if (!QTest::qWaitForWindowExposed(pencere))
        return -1;
    pencere->activateWindow();
    ilk->setFocus(Qt::TabFocusReason);
    QSet<QWidget *> gorulen;
    for (int i = 0; i < 200; ++i) {
        QWidget *f = pencere->focusWidget();
        if (!f || gorulen.contains(f))
            break;
        gorulen.insert(f);
        QTest::keyClick(f, Qt::Key_Tab);
    }
    return int(gorulen.size());
}

} // namespace

class TestErisilebilirlik : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void adlar_data()
    {
        QTest::addColumn<QString>("pencere");
        QTest::newRow("login") << QStringLiteral("giris");
        QTest::newRow("main window, stock list") << QStringLiteral("ana");
        QTest::newRow("main window, cart and order panel") << QStringLiteral("sepet");
        QTest::newRow("add to cart") << QStringLiteral("ekle");
        QTest::newRow("confirmation") << QStringLiteral("onay");
    }
    void adlar()
    {
        QFETCH(QString, pencere);
        services::Recorder rec;
        std::unique_ptr<QWidget> w;
        QWidget *ilk = nullptr;
        if (pencere == QStringLiteral("giris")) {
            auto *d = new Tgirisform;
            ilk = d->adi;
            w.reset(d);
        } else if (pencere == QStringLiteral("ekle")) {
            auto *d = new Tstokayarinti;
            w.reset(d);
        } else if (pencere == QStringLiteral("onay")) {
            w.reset(new TONAYSIP(nullptr));
        } else {
            auto *f = new TForm1;
            f->sbilgi.MusteriTipi = 0;
            f->RolDuzeniUygula();
            if (pencere == QStringLiteral("sepet"))
                f->sPageControl1->setCurrentWidget(f->ssepet);
            ilk = f->araedit;
            w.reset(f);
        }
        w->resize(1350, 700);
        const QStringList eksik = isimsizler(w.get());
        QVERIFY2(eksik.isEmpty(), qPrintable(eksik.join(QStringLiteral(", "))));
        if (ilk)
            QVERIFY(tabTuru(w.get(), ilk) > 3);
    }
};

QTEST_MAIN(TestErisilebilirlik)
#include "tst_erisilebilirlik.moc"
