#pragma once
// The load of a tab page in the background: busy indicator on, grid disabled and detached in
// update mode, the load function on a worker, then on the main thread the grid re-attached and
// enabled, the indicator off, the page's own completion (caption with the count) and, after a
// failed connection, "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!" once.
//
// A show while a load still runs never starts a second load on the same dataset: it is
// remembered (once, the newest request wins) and started right after the running load completes.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace data {
class ClientDataSet;
}
namespace grid {
class DataGrid;
}
namespace widgets {
class BusyIndicator;
}

class TSekmeYukleyici : public QObject {
    Q_OBJECT
public:
    // work runs on a worker thread and returns true when it failed to connect (hata); it may
    // fill `dataSet` only (no grid is attached to it meanwhile). done runs on the main thread
    // after the grid has been re-attached, with the value of hata.
    using Is = std::function<bool()>;
    using Tamamlama = std::function<void(bool hata)>;

    TSekmeYukleyici(widgets::BusyIndicator *indicator, grid::DataGrid *grid, data::ClientDataSet *dataSet,
                    QObject *parent = nullptr);

    // The control disabled while loading (the grid unless set; the stock search disables its
    // search box instead and keeps the grid enabled).
    void setDisabledControl(QWidget *control) { m_control = control; }
    // The connection message after a failure (on by default).
    void setReportsFailure(bool report) { m_report = report; }

    void Yukle(Is work, Tamamlama done = {});
    bool yukleniyor() const { return m_running; }
    bool bekleyenVar() const { return m_pending; }

Q_SIGNALS:
    void yuklendi(bool hata);

private:
    void start(Is work, Tamamlama done);
    void finish(bool hata, const Tamamlama &done);

    QPointer<widgets::BusyIndicator> m_indicator;
    QPointer<grid::DataGrid> m_grid;
    QPointer<QWidget> m_control;
    data::ClientDataSet *m_dataSet;
    bool m_report = true;
    bool m_running = false;
    bool m_pending = false;
    Is m_pendingWork;
    Tamamlama m_pendingDone;
};
