#pragma once
// A titled group of radio buttons, one per item, each item carrying an integer id; at most one
// is selected, and none after the items are emptied.

#include <QGroupBox>
#include <QList>

class QAbstractButton;
class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class TRadioGrubu : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGrubu(const QString &caption, QWidget *parent = nullptr);

    void Temizle();
    void Ekle(const QString &metin, int kimlik);
    int Sayi() const { return int(m_dugmeler.size()); }
    QString Metin(int i) const;
    int Kimlik(int i) const;
    QRadioButton *Dugme(int i) const;

    // Index of the selected item, -1 for none.
    int ItemIndex() const;
    // Selects an item; -1 (or an index out of range) selects none. Does not emit Click.
    void SetItemIndex(int i);

Q_SIGNALS:
    // The user chose an item: by mouse, keyboard or an accessibility action; also when the chosen
    // item is clicked again.
    void Click();

private:
    QButtonGroup *m_grup;
    bool m_kod = false;                      // the items are changed by the program
    QAbstractButton *m_secildi = nullptr;    // checked by the press now running
    QVBoxLayout *m_yerlesim;
    QList<QRadioButton *> m_dugmeler;
    QList<int> m_kimlikler;
};
