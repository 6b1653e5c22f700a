#pragma once
// Pictures of windows for a person to look at: written only when KOLVEX_GRAB_DIR names a
// folder, so that a normal run leaves nothing behind.

#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

inline void resimKaydet(const QImage &resim, const QString &ad)
{
    const QString dir = qEnvironmentVariable("KOLVEX_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(resim.save(QDir(dir).filePath(ad + QStringLiteral(".png"))));
}

inline void resimKaydet(QWidget *w, const QString &ad)
{
    resimKaydet(w->grab().toImage(), ad);
}
