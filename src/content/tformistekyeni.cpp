/*
 * Shows the request form either in an embedded QWebEngineView or, in builds without
 * KOLVEX_WEBENGINE, as a label whose link opens through the services seam. The same macro decides
 * both the widget that sitem points to and the cast Navigate makes, so the two must always agree.
 * IstekFormuAc builds the address from the computer ID and runs the dialog modally.
 * WebMotoruHazirla prepares the engine before the application object exists.
 */
#include "tformistekyeni.h"

#include "platform/services/services.h"
#include "session/kimlik.h"
#include "session/kurulum.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef KOLVEX_WEBENGINE
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QWebEngineView>
#endif

#include <unistd.h>

Tformistekyeni::Tformistekyeni(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formistekyeni"));
    resize(780, 555);

#ifdef KOLVEX_WEBENGINE
    sitem = new QWebEngineView(this);
#else
    auto *bag = new QLabel(this);
    bag->setAlignment(Qt::AlignCenter);
    bag->setWordWrap(true);
    bag->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Without the engine the page opens outside the program, through the services seam.
    connect(bag, &QLabel::linkActivated, this, [](const QString &link) { services::current().openUrl(QUrl(link)); });
    sitem = bag;
#endif
    sitem->setObjectName(QStringLiteral("sitem"));
    sitem->setAccessibleName(QStringLiteral("İstek Formu"));

    Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &Tformistekyeni::Button1Click);

    auto *alt = new QWidget(this);
    alt->setObjectName(QStringLiteral("Panel1"));
    auto *altDuzen = new QHBoxLayout(alt);
    altDuzen->addStretch(1);
    altDuzen->addWidget(Button1);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->setSpacing(0);
    duzen->addWidget(sitem, 1);
    duzen->addWidget(alt);
}

void Tformistekyeni::Navigate(const QUrl &url)
{
    m_adres = url;
#ifdef KOLVEX_WEBENGINE
    // The cast is sound because sitem was created as a QWebEngineView under the same macro.
    static_cast<QWebEngineView *>(sitem)->load(url);
#else
    // Escaped so that the '&' separators of the query show literally and cannot break the quoted
    // href. The label's rich text decodes them back when the link is activated.
    const QString a = url.toString().toHtmlEscaped();
    static_cast<QLabel *>(sitem)->setText(QStringLiteral("İstek formunu tarayıcınızda açmak için tıklayınız:<br><a href=\"%1\">%1</a>").arg(a));
#endif
}

void Tformistekyeni::Button1Click() { accept(); }

QString IstekFormuAdresi(const QString &bilgisayarId)
{
    // The root is joined with no separator, so webAdresi has to end with '/'.
    return kurulum().webAdresi + QStringLiteral("formmailgonder.aspx?carino=0&kullanici= &id=")
           + QString::fromLatin1(QUrl::toPercentEncoding(bilgisayarId));
}

void IstekFormuAc(QWidget *owner, const QString &bilgisayarId)
{
    Tformistekyeni form(owner);
    form.setWindowTitle(QStringLiteral("Kolvex Otomotiv B2B İstek Formu"));
    form.Navigate(QUrl(IstekFormuAdresi(bilgisayarId)));
    // The form lives on the stack, so it is destroyed once execModal returns.
    services::current().execModal(form);
}

bool WebMotoruVar()
{
#ifdef KOLVEX_WEBENGINE
    return true;
#else
    return false;
#endif
}

void WebMotoruHazirla()
{
#ifdef KOLVEX_WEBENGINE
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value already set by the user is left as it is. Only a root process with the variable
    // unset gets "1".
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The embedded browser's major version stands for the system browser version the payment
    // page asks about.
    setEmbeddedBrowserVersion(QString::fromLatin1(qWebEngineChromiumVersion()).section(QLatin1Char('.'), 0, 0).toInt());
#endif
}
