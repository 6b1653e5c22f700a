#pragma once
// Menu items that tests and screen readers find by object name.

class QAction;
class QMenu;
class QString;

namespace widgets {

// Appends an item with this object name and caption.
QAction *menuItem(QMenu *menu, const char *objectName, const QString &caption);
// Appends a separator with this object name.
void menuSeparator(QMenu *menu, const char *objectName);

} // namespace widgets
