/*
 * Builds the "Tarih Seç" dialog: two calendar pickers in a form, both starting at the services
 * clock's today, and a default "Seç" button that accepts the dialog. IkiTarih shows or hides the
 * second row and renames the first picker for screen readers; tarih1 and tarih2 read the pickers
 * once the dialog has closed.
 */
#include "ttarihsec.h"

#include "platform/services/services.h"
#include "platform/widgets/theme.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Ttarihsec::Ttarihsec(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("tarihsec"));
    setWindowTitle(QStringLiteral("Tarih Seç"));
    setFont(widgets::programFontPx(13, true));
    resize(366, 160);
    auto *l = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Today is read once, so both pickers start on the same day even if midnight passes while the
    // dialog is built.
    const QDate bugun = services::current().now().date();
    // The lambda holds bugun by reference, which is safe only because it is called inside the
    // constructor. Each picker has the dialog as its parent, so the dialog owns it.
    const auto secici = [this, &bugun](const char *ad) {
        auto *d = new QDateEdit(bugun, this);
        d->setObjectName(QLatin1String(ad));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return d;
    };
    // Both captions read "Tarih 1:"; screen readers hear which is which.
    Label1 = new QLabel(QStringLiteral("Tarih 1:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = secici("DateTimePicker1");
    DateTimePicker1->setAccessibleName(QStringLiteral("Başlangıç tarihi"));
    // setBuddy ties each caption to its picker, so the caption's mnemonic and accessible relation
    // lead to that picker.
    Label1->setBuddy(DateTimePicker1);
    Label2 = new QLabel(QStringLiteral("Tarih 1:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DateTimePicker2 = secici("DateTimePicker2");
    DateTimePicker2->setAccessibleName(QStringLiteral("Bitiş tarihi"));
    Label2->setBuddy(DateTimePicker2);
    form->addRow(Label1, DateTimePicker1);
    form->addRow(Label2, DateTimePicker2);
    l->addLayout(form);
    Button1 = new QPushButton(QStringLiteral("Seç"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, Enter pressed in a picker accepts the dialog.
    Button1->setDefault(true);
    l->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    DateTimePicker1->setFocus();
}

void Ttarihsec::IkiTarih(bool iki)
{
    Label2->setVisible(iki);
    DateTimePicker2->setVisible(iki);
    // With one date the first picker no longer starts a range, so its accessible name becomes
    // plain "Tarih".
    DateTimePicker1->setAccessibleName(iki ? QStringLiteral("Başlangıç tarihi") : QStringLiteral("Tarih"));
}

QDate Ttarihsec::tarih1() const
{
    return DateTimePicker1->date();
}

QDate Ttarihsec::tarih2() const
{
    // After IkiTarih(false) this still returns the hidden picker's date, which is today unless it
    // was changed.
    return DateTimePicker2->date();
}
