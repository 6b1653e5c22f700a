#pragma once
// "Mail Gönder": a subject and a message to the distributor, sent in the background with the
// customer's card, on the dialog's own connection.

#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tmailform : public QDialog {
    Q_OBJECT
public:
    explicit Tmailform(QWidget *owner = nullptr);

    // Keeps a clone of `_c` and a copy of `_b` and centres on `owner`.
    void Ac(QWidget *owner, TSQLConnection &_c, const TSonucBilgisi &_b);

    void Button2Click(); // "Gönder"
    void Button1Click(); // "Kapat": only while no mail is being sent
    bool gonderiliyor() const { return m_gonderiliyor; }

    std::shared_ptr<TSQLConnection> con;
    TSonucBilgisi Bilgim;

    QLabel *Label1 = nullptr;
    QLineEdit *baslik = nullptr; // subject
    QLabel *Label2 = nullptr;
    QPlainTextEdit *konu = nullptr; // message text
    QPushButton *Button2 = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool MailKontrol();

    bool m_gonderiliyor = false;
};

// The lines joined by ","; a line with a blank, a control character, a comma or a double quote is
// put in double quotes with its double quotes doubled; an empty line is an empty item.
QString VirgulluMetin(const QStringList &satirlar);
// The lines of a memo's text; a last line break starts no line of its own.
QStringList MetinSatirlari(const QString &metin);
