/*
 * Loads a tab's data in the background and lets only one load run at a time. Yukle starts at once,
 * or while a load runs it fills the single pending slot, replacing any earlier request. start
 * detaches the grid and disables the control, then hands the work to Async. The Await completion
 * runs finish only if the loader still exists. finish restores the widgets, reports the result,
 * and then starts the pending request.
 */
#include "sekmeyukleyici.h"

#include "async.h"
#include "ortak.h"

#include "platform/grid/datagrid.h"
#include "platform/widgets/busyindicator.h"
#include "remote/baglanti.h"

#include <memory>

// m_control starts as the grid itself; setDisabledControl can later point it at another widget.
TSekmeYukleyici::TSekmeYukleyici(widgets::BusyIndicator *indicator, grid::DataGrid *grid,
                                 data::ClientDataSet *dataSet, QObject *parent)
    : QObject(parent), m_indicator(indicator), m_grid(grid), m_control(grid), m_dataSet(dataSet)
{
}

void TSekmeYukleyici::Yukle(Is work, Tamamlama done)
{
    // Only the newest request is kept: a second call during the same load overwrites the stored
    // work and done.
    if (m_running) {
        m_pending = true;
        m_pendingWork = std::move(work);
        m_pendingDone = std::move(done);
        return;
    }
    start(std::move(work), std::move(done));
}

void TSekmeYukleyici::start(Is work, Tamamlama done)
{
    m_running = true;
    if (m_indicator) {
        m_indicator->show();
        m_indicator->start();
    }
    if (m_control)
        m_control->setEnabled(false);
    if (m_grid) {
        // The grid is detached and in update mode while the worker fills the dataset, so it never
        // draws half-filled rows.
        m_grid->setDataSet(nullptr);
        m_grid->beginUpdate();
    }
    // The closure state shared by both halves.
    auto hata = std::make_shared<bool>(false);
    // A loader destroyed while the work runs turns the QPointer null, so finish is skipped.
    QPointer<TSekmeYukleyici> self(this);
    Async([hata, work = std::move(work)] { *hata = work(); })->Await([self, hata, done = std::move(done)] {
        if (self)
            self->finish(*hata, done);
    });
}

void TSekmeYukleyici::finish(bool hata, const Tamamlama &done)
{
    if (m_grid) {
        m_grid->setDataSet(m_dataSet);
        m_grid->endUpdate();
    }
    if (m_control)
        m_control->setEnabled(true);
    if (m_indicator) {
        m_indicator->stop();
        m_indicator->hide();
    }
    // m_running is cleared before done runs, so a done that calls Yukle starts a load directly.
    m_running = false;
    if (done)
        done(hata);
    if (hata && m_report)
        BaglantiKurulamiyorGoster();
    Q_EMIT yuklendi(hata);
    if (m_pending) {
        m_pending = false;
        start(std::move(m_pendingWork), std::move(m_pendingDone));
        // The members were moved from; assigning empty functions leaves them in a known empty
        // state for the next request.
        m_pendingWork = {};
        m_pendingDone = {};
    }
}
