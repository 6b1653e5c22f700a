/*
 * Builds the fixed-height strip that pairs each stock state with its picture and caption, placed
 * left to right after a title label. A trailing stretch keeps everything packed at the left.
 */
#include "legend.h"

#include "pictures.h"
#include "theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include <utility>

namespace widgets {

QFrame *stateLegend(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setFixedHeight(27);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Durum Açıklaması:    "), panel);
    title->setFont(programFontPx(13, true));
    title->setObjectName(QStringLiteral("Label4"));
    row->addWidget(title);
    // Array order, not the state number, sets the display order, so state 5 comes before 4 and 0
    // is last. Each number picks the picture from statePicture and goes into both object names.
    const std::pair<int, const char *> states[] = {
        {1, " Stok mevcut  "}, {2, " Telefon Açınız  "}, {3, " Yolda  "},
        {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "}, {0, " Yok  "},
    };
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, colors::legendText);
    for (const auto &[durum, text] : states) {
        const QString caption = QString::fromUtf8(text);
        auto *picture = new QLabel(panel);
        picture->setObjectName(QStringLiteral("durumresim%1").arg(durum));
        picture->setPixmap(statePicture(durum, 24));
        // The accessible name drops the padding blanks that space the captions on screen.
        picture->setAccessibleName(caption.trimmed());
        auto *label = new QLabel(caption, panel);
        label->setObjectName(QStringLiteral("durumyazi%1").arg(durum));
        label->setFont(programFontPx(13, true));
        label->setPalette(palette);
        row->addWidget(picture);
        row->addWidget(label);
    }
    row->addStretch(1);
    return panel;
}

} // namespace widgets
