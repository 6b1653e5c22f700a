#pragma once
// "Sipariş Onay": the order summary in a fixed-pitch font, the overdue-balance warning and the
// question; "Evet" ends with OK, "Hayır" (or closing) with Cancel. "Yazdır" (Ctrl+P) asks the
// caller to print the summary and stays open. No logic of its own.

#include <QDialog>

class QLabel;
class QPushButton;

class TONAYSIP : public QDialog {
    Q_OBJECT
public:
    explicit TONAYSIP(QWidget *owner);

    QLabel *Label2 = nullptr; // the summary (set by the caller)
    QLabel *Label3 = nullptr; // the overdue-balance warning (set by the caller)
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *ButtonYazdir = nullptr; // "Yazdır"

Q_SIGNALS:
    void yazdirIstendi();

protected:
    void showEvent(QShowEvent *e) override;
    // Ctrl+P is the dialog's own: a tool window's shortcuts would go to its owner's window.
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

struct TSiparisOzeti {
    QString kullanici;  // the session's ADI
    QString cari;       // the session's CariAdi
    QString teslim;     // delivery type
    QString kargoTuru;  // cargo type
    QString tutar;      // text of the grand total
    QString kargoFirma; // cargo firm
    QString aciklama;   // the note, with its own line breaks
};

// The seven lines of the summary, 11-character labels padded for the fixed-pitch font, joined by
// CR LF with no break after the last.
QString SiparisOzetiYaz(const TSiparisOzeti &o);
