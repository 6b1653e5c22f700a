/*
 * Appends actions and separators to a QMenu, giving each a Latin-1 object name so that code can
 * find it by name later.
 */
#include "menus.h"

#include <QAction>
#include <QMenu>

namespace widgets {

QAction *menuItem(QMenu *menu, const char *objectName, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(objectName));
    return a;
}

void menuSeparator(QMenu *menu, const char *objectName)
{
    menu->addSeparator()->setObjectName(QString::fromLatin1(objectName));
}

} // namespace widgets
