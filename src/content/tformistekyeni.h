#pragma once
// The web request form: an embedded browser page of the distributor's web site with a
// "Kapat" button. An unregistered computer is sent here to ask for an account.

#include <QDialog>
#include <QUrl>

class QPushButton;
class QWidget;

class Tformistekyeni : public QDialog {
    Q_OBJECT
public:
    explicit Tformistekyeni(QWidget *owner);

    // The embedded browser (a QWebEngineView; a link label in builds without the web engine).
    QWidget *sitem = nullptr;
    QPushButton *Button1 = nullptr;

    void Navigate(const QUrl &url);
    QUrl adres() const { return m_adres; }

private:
    void Button1Click();

    QUrl m_adres;
};

// The request-form address: the web site's root + "formmailgonder.aspx?carino=0&kullanici= &id="
// + the computer ID percent-encoded, so that any character of it arrives as it is.
QString IstekFormuAdresi(const QString &bilgisayarId);
// Opens the request form for this computer modally (through the services seam).
void IstekFormuAc(QWidget *owner, const QString &bilgisayarId);

// True when this build embeds a web engine.
bool WebMotoruVar();
// Must run before the application object exists: shared GL contexts for the web engine, and its
// sandbox switched off when the process runs as root (the sandbox refuses to start then).
void WebMotoruHazirla();
