/*
 * Renders a PdfBelge into PDF bytes held in memory. pdfYaz sets up an A4 writer at 300 dpi with 12
 * mm margins, draws the title and the header lines, hands each table to tabloCiz, then draws the
 * footer lines. Sayfalayici owns the vertical cursor that all the drawing shares; each block calls
 * yerAc before drawing, so pages break only between lines. Each break stamps the old page's number
 * and repeats the title at the top of the new page. All coordinates are device units of the
 * painter's viewport.
 */
#include "pdfbelge.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <numeric>

namespace server {

namespace {

// Holds the cursor y and the page count; callers advance y through the reference that y() returns,
// and must call yerAc first.
class Sayfalayici {
public:
    Sayfalayici(QPdfWriter &writer, QPainter &painter, QString baslik)
        : m_writer(writer), m_painter(painter), m_baslik(std::move(baslik))
    {
        m_width = painter.viewport().width();
        m_height = painter.viewport().height();
        // The first page gets no running title, since m_sayfa is still 1.
        sayfaBasi();
    }

    int width() const { return m_width; }

    // Makes room for h units, starting a new page when the rest of this page is too short.
    void yerAc(int h)
    {
        // The bottom 220 units are kept free for the page number, which is drawn in the band that
        // starts 180 units above the bottom.
        if (m_y + h > m_height - m_altBosluk)
            yeniSayfa();
    }

    // A reference, so that the drawing code can move the cursor down itself.
    int &y() { return m_y; }

    // Only the last page is numbered here; every earlier page was numbered in yeniSayfa.
    void bitir() { sayfaNumarasi(); }

private:
    void sayfaBasi()
    {
        m_y = 0;
        if (m_sayfa > 1) {
            QFont f(QStringLiteral("DejaVu Sans"), 7);
            m_painter.setFont(f);
            m_painter.drawText(QRect(0, 0, m_width, 200), Qt::AlignLeft | Qt::AlignTop, m_baslik);
            // The running title sits in the band 0-200, and content starts below it at 260.
            m_y = 260;
        }
    }
    void sayfaNumarasi()
    {
        QFont f(QStringLiteral("DejaVu Sans"), 7);
        m_painter.setFont(f);
        m_painter.drawText(QRect(0, m_height - 180, m_width, 180), Qt::AlignRight | Qt::AlignBottom,
                           QStringLiteral("Sayfa %1").arg(m_sayfa));
    }
    void yeniSayfa()
    {
        // The number goes on the old page before newPage, and the count rises before sayfaBasi so
        // that the title check sees the new page.
        sayfaNumarasi();
        m_writer.newPage();
        ++m_sayfa;
        sayfaBasi();
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    QString m_baslik;
    int m_width = 0;
    int m_height = 0;
    int m_y = 0;
    int m_sayfa = 1;
    const int m_altBosluk = 220;
};

void tabloCiz(QPainter &p, Sayfalayici &s, const PdfTablo &t)
{
    const int n = int(t.sutunlar.size());
    if (n == 0)
        return;
    const QFont normal(QStringLiteral("DejaVu Sans"), 7);
    QFont kalin = normal;
    kalin.setBold(true);
    // A row is 1.4 times the font's line height; pay pads each side of a cell by a fifth of that.
    const int satirBoyu = QFontMetrics(normal, &p.device()[0]).height() * 14 / 10;
    const int pay = satirBoyu / 5;

    std::vector<int> agirlik(size_t(n), 1);
    // Missing weights default to 1, and zero or negative ones become 1, so toplamAgirlik is never
    // zero.
    for (int i = 0; i < n && i < int(t.agirliklar.size()); ++i)
        agirlik[size_t(i)] = std::max(1, t.agirliklar[size_t(i)]);
    const int toplamAgirlik = std::accumulate(agirlik.begin(), agirlik.end(), 0);
    std::vector<int> x(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        x[size_t(i) + 1] = x[size_t(i)] + s.width() * agirlik[size_t(i)] / toplamAgirlik;

    if (!t.baslik.isEmpty()) {
        // Room for three rows, so the caption moves to a new page together with the header row and
        // the first data row.
        s.yerAc(satirBoyu * 3);
        p.setFont(kalin);
        p.drawText(QRect(0, s.y(), s.width(), satirBoyu), Qt::AlignLeft | Qt::AlignVCenter, t.baslik);
        s.y() += satirBoyu;
    }

    auto satir = [&](const QStringList &cells, bool bold, bool shade) {
        s.yerAc(satirBoyu);
        if (shade)
            p.fillRect(QRect(0, s.y(), s.width(), satirBoyu), QColor(0xE6, 0xEC, 0xF2));
        p.setFont(bold ? kalin : normal);
        for (int i = 0; i < n; ++i) {
            // Short rows leave their last cells blank; cells beyond the column count are ignored.
            const QString text = i < cells.size() ? cells[i] : QString();
            const bool right = i < int(t.sagaYasli.size()) && t.sagaYasli[size_t(i)];
            const QRect r(x[size_t(i)] + pay, s.y(), x[size_t(i) + 1] - x[size_t(i)] - 2 * pay, satirBoyu);
            // Text wider than its cell is cut with an ellipsis instead of running into the next
            // column.
            const QString shown = QFontMetrics(p.font(), p.device()).elidedText(text, Qt::ElideRight, r.width());
            p.drawText(r, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, shown);
        }
        s.y() += satirBoyu;
    };

    // The header row is bold and shaded; the data rows are plain.
    satir(t.sutunlar, true, true);
    for (const QStringList &r : t.satirlar)
        satir(r, false, false);
    if (!t.toplam.isEmpty()) {
        p.drawLine(0, s.y(), s.width(), s.y());
        satir(t.toplam, true, false);
    }
    // One empty row separates this table from what follows.
    s.y() += satirBoyu;
}

} // namespace

QByteArray pdfYaz(const PdfBelge &belge)
{
    QByteArray bytes;
    // The writer streams into the buffer, which appends to bytes.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(belge.yatay ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(belge.baslik);
        writer.setCreator(QStringLiteral("kolvex-server"));
        QPainter p(&writer);
        // Built after the painter has begun on the writer, because it reads the viewport size.
        Sayfalayici s(writer, p, belge.baslik);

        QFont baslikFont(QStringLiteral("DejaVu Sans"), 13);
        baslikFont.setBold(true);
        p.setFont(baslikFont);
        // The title box is 1.5 times the font height. No yerAc is needed, since the title is
        // always the first thing on page one.
        const int baslikBoyu = QFontMetrics(baslikFont, &writer).height() * 3 / 2;
        p.drawText(QRect(0, s.y(), s.width(), baslikBoyu), Qt::AlignLeft | Qt::AlignVCenter, belge.baslik);
        s.y() += baslikBoyu;

        const QFont normal(QStringLiteral("DejaVu Sans"), 8);
        const int satirBoyu = QFontMetrics(normal, &writer).height() * 13 / 10;
        p.setFont(normal);
        for (const QString &line : belge.ustBilgi) {
            s.yerAc(satirBoyu);
            p.drawText(QRect(0, s.y(), s.width(), satirBoyu), Qt::AlignLeft | Qt::AlignVCenter, line);
            s.y() += satirBoyu;
        }
        // One empty line between the header lines and the first table.
        s.y() += satirBoyu;
        for (const PdfTablo &t : belge.tablolar)
            tabloCiz(p, s, t);
        // tabloCiz leaves its own font set, so the footer font is set again.
        p.setFont(normal);
        for (const QString &line : belge.altBilgi) {
            s.yerAc(satirBoyu);
            p.drawText(QRect(0, s.y(), s.width(), satirBoyu), Qt::AlignLeft | Qt::AlignVCenter, line);
            s.y() += satirBoyu;
        }
        // Stamps the last page's number; p.end() then completes the document.
        s.bitir();
        p.end();
    }
    return bytes;
}

} // namespace server
