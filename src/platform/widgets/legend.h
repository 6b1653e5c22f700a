#pragma once
// The stock-state legend strip (`Panel3`, 27 high): "Durum Açıklaması:    " followed by each
// state's picture and caption. The main window shows it under the tabs, the balances form under
// its grid.

class QFrame;
class QWidget;

namespace widgets {

QFrame *stateLegend(QWidget *parent);

} // namespace widgets
