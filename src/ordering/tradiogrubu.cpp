/*
 * Shows a titled, vertical column of radio buttons in an exclusive button group, with a parallel
 * list of integer ids kept at the same index as the buttons. Ekle appends a button and its id, and
 * Temizle deletes the buttons and empties both lists. Click reports choices made by the user,
 * while SetItemIndex raises m_kod so that changes made by the program emit nothing.
 */
#include "tradiogrubu.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TRadioGrubu::TRadioGrubu(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), m_grup(new QButtonGroup(this)), m_yerlesim(new QVBoxLayout(this))
{
    m_yerlesim->setContentsMargins(8, 4, 8, 4);
    m_yerlesim->setSpacing(0);
    m_grup->setExclusive(true);
    // A choice is a button becoming checked, however it happened; a click on the checked
    // button, which checks nothing, counts too.
    connect(m_grup, &QButtonGroup::buttonPressed, this, [this] { m_secildi = nullptr; });
    // Unchecking the old button also toggles, so only the newly checked one counts; recording it
    // in m_secildi stops the click that ends the same press from emitting a second Click.
    connect(m_grup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *b, bool checked) {
        if (!checked || m_kod)
            return;
        m_secildi = b;
        Q_EMIT Click();
    });
    // A click on the already checked button toggles nothing, so m_secildi is still null here and
    // this emits.
    connect(m_grup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
        if (m_secildi == b) {
            m_secildi = nullptr;
            return;
        }
        Q_EMIT Click();
    });
}

void TRadioGrubu::Temizle()
{
    m_secildi = nullptr;
    for (QRadioButton *b : std::as_const(m_dugmeler)) {
        m_grup->removeButton(b);
        delete b;
    }
    m_dugmeler.clear();
    m_kimlikler.clear();
}

void TRadioGrubu::Ekle(const QString &metin, int kimlik)
{
    auto *b = new QRadioButton(metin, this);
    // Names run groupname_0, groupname_1 and so on, by the button's position when it was added.
    b->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(m_dugmeler.size()));
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    b->setToolTip(metin); // the group is narrow; long names are cut
    m_grup->addButton(b);
    m_yerlesim->addWidget(b);
    m_dugmeler.append(b);
    m_kimlikler.append(kimlik);
}

QString TRadioGrubu::Metin(int i) const
{
    return i >= 0 && i < Sayi() ? m_dugmeler[i]->text() : QString();
}

int TRadioGrubu::Kimlik(int i) const
{
    return i >= 0 && i < Sayi() ? m_kimlikler[i] : 0;
}

QRadioButton *TRadioGrubu::Dugme(int i) const
{
    return i >= 0 && i < Sayi() ? m_dugmeler[i] : nullptr;
}

int TRadioGrubu::ItemIndex() const
{
    for (int i = 0; i < Sayi(); ++i)
        if (m_dugmeler[i]->isChecked())
            return i;
    return -1;
}

void TRadioGrubu::SetItemIndex(int i)
{
    // The rollback restores m_kod on every return path, so later toggles by the user emit again.
    const QScopedValueRollback kod(m_kod, true);
    if (i >= 0 && i < Sayi()) {
        m_dugmeler[i]->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its checked button directly.
    m_grup->setExclusive(false);
    for (QRadioButton *b : std::as_const(m_dugmeler))
        b->setChecked(false);
    m_grup->setExclusive(true);
}
