#pragma once
// View options and styles of a data grid.

#include <QColor>
#include <QFont>

#include <optional>

namespace grid {

struct ViewOptions {
    bool rowSelect = true;          // whole rows are selected
    bool incrementalSearch = true;  // typing in the grid finds rows
    bool headerVisible = true;
    int headerHeight = 0;           // 0: fits the header font
    int rowHeight = 0;              // 0: fits the content font
    bool filterButtons = true;      // filter buttons in the header
    bool columnChooser = true;      // column menu on the header
    bool sorting = true;            // a header click sorts
    int indicatorWidth = 0;         // row indicator at the left; 0: none
    bool gridLines = true;
    bool footer = false;
    bool autoWidth = false;         // columns always fill the grid's width
    bool smoothScroll = false;      // scrolling by pixel instead of by row
    bool border = true;             // a frame around the grid

    // One picture per row (announcements): rows 405 high, no header, nothing to customise.
    static ViewOptions pictureRows();
};

struct Styles {
    QColor background{0xEF, 0xEF, 0xEF}; // area without rows
    QColor evenRow{0xEF, 0xEF, 0xEF};    // row 0, 2, 4 ...
    QColor oddRow{Qt::white};
    QColor text{Qt::black};
    QColor selection{0xD2, 0xF0, 0xF9};
    QColor selectionText{Qt::black};
    QColor header{0x00, 0x40, 0x80};
    QColor headerText{Qt::white};
    QColor indicator{0x42, 0x42, 0x42};
    QColor gridLines{Qt::white};
    QColor footer{0xDD, 0xE3, 0xEA};
    QColor footerText{Qt::black};
    QColor group{0xC9, 0xD6, 0xE6};      // group rows and group footers
    QColor groupText{Qt::black};
    std::optional<QFont> font{};          // content; none: the grid's font
    std::optional<QFont> headerFont{};    // none: the content font, bold
};

} // namespace grid
