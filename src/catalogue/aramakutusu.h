#pragma once
// The search box's key handling: Turkish letters are folded to plain Latin letters and every
// typed or pasted letter goes into the box in upper case; Enter starts the search.

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

namespace katalog {

// ğ→g ü→u ş→s ö→o ç→c Ğ→G Ü→U Ş→S İ→I Ö→O Ç→C ı→I; every other character stays.
QString TurkceHarfleriKatla(const QString &text);

// Installed on the search box: folds typed text, upper-cases it, and calls `enter` for Enter
// (the key does not reach the box).
class TAramaKutusuFiltresi : public QObject {
public:
    TAramaKutusuFiltresi(QLineEdit *edit, std::function<void()> enter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    std::function<void()> m_enter;
};

} // namespace katalog
