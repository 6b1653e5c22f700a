#pragma once
// The five-row totals panel (`Panel6`) of the cart, an order's detail, the order balances and an
// invoice: "Toplam:", "İndirim Toplam:", "Ara Toplam:", "Vergi:", "Genel Toplam:" with their
// value labels, the last row bold. Each value label carries its caption as accessible name.

#include <QWidget>

class QLabel;
struct TSepetToplam;

class TToplamPaneli : public QWidget {
    Q_OBJECT
public:
    explicit TToplamPaneli(QWidget *parent = nullptr);

    // Amounts "#,###,##0.00"; with genelIkiHane the grand total "#,###,##00.00" instead.
    void Yaz(const TSepetToplam &t, bool genelIkiHane = false);
    // Texts as given (an invoice shows the server's totals).
    void YazMetin(const QString &ara, const QString &ind, const QString &net, const QString &vergi,
                  const QString &genel);

    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
};
