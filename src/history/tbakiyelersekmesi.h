#pragma once
// The "Bakiyeler" tab: the balances form of the session's account inside the tab, made and
// loaded each time the tab is shown and freed when it is hidden.

#include "gecmisbaglam.h"

#include <QPointer>
#include <QWidget>

class Tbakiyesiparisler;

class TBakiyelerSekmesi : public QWidget {
    Q_OBJECT
public:
    explicit TBakiyelerSekmesi(const TGecmisBaglam &baglam, QWidget *parent = nullptr);
    ~TBakiyelerSekmesi() override;

    // The form while the tab is visible, else nullptr.
    Tbakiyesiparisler *benimbakiyesiparisler() const;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    TGecmisBaglam m_baglam;
    QPointer<Tbakiyesiparisler> m_form;
};
