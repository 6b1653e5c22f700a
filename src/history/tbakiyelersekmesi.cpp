/*
 * Hosts the balances form inside the tab and ties its life to the tab's visibility. The first
 * non-spontaneous show builds, configures and loads the form. A non-spontaneous hide schedules the
 * form's deletion, so the next show builds a fresh one. m_form is a QPointer, so it reads null
 * once the form is gone.
 */
#include "tbakiyelersekmesi.h"

#include "tbakiyesiparisler.h"
#include "tsiparisdippaneli.h"

#include "remote/records/baglantiu.h"
#include "session/ortak.h"

#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TBakiyelerSekmesi::TBakiyelerSekmesi(const TGecmisBaglam &baglam, QWidget *parent)
    : QWidget(parent), m_baglam(baglam)
{
    setObjectName(QStringLiteral("BakiyelerSekmesi"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

TBakiyelerSekmesi::~TBakiyelerSekmesi() = default;

Tbakiyesiparisler *TBakiyelerSekmesi::benimbakiyesiparisler() const
{
    return m_form;
}

void TBakiyelerSekmesi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous shows come from the window system, for example restoring a minimized window, and
    // do not rebuild anything. A form that already exists is kept.
    if (e->spontaneous() || m_form)
        return;
    auto *form = new Tbakiyesiparisler(this);
    // The Widget flag makes the dialog an embedded child in the layout instead of a separate
    // window.
    form->setWindowFlags(Qt::Widget);
    form->bagim = &m_baglam.bagc;
    form->bilgi = m_baglam.sbilgi;
    form->RolDuzeniUygula(m_baglam.sbilgi.MusteriTipi, Tbakiyesiparisler::Yer::Sekme);
    form->Panel1->Button1->setVisible(false);
    // The main window shows the state legend right under the tab.
    form->Panel3->setVisible(false);
    layout()->addWidget(form);
    m_form = form;
    HataGostererek([form] { form->BakiyeAlalim(); });
    form->show();
    layout()->activate();
}

void TBakiyelerSekmesi::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous() || !m_form)
        return;
    // deleteLater, rather than an immediate delete, lets any event for the form that is already
    // queued finish first.
    m_form->deleteLater();
    m_form = nullptr;
}
