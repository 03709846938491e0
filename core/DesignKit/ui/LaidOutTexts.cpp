#include "core/DesignKit/ui/LaidOutTexts.h"

#include <algorithm>

#include <QPainter>
#include <QTextLayout>

namespace quillmar {

namespace {

// Tabs and line breaks keep drawText's own handling: tab stops, and more than one line.
bool breaksTheLine(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; });
}

} // namespace

void LaidOutTexts::draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text)
{
    if (breaksTheLine(text)) {
        painter.drawText(rect, alignment, painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
        return;
    }
    const qsizetype setting = settingOf(painter);
    const Key key { text, rect.width(), setting };
    auto found = m_laid.constFind(key);
    if (found == m_laid.cend()) {
        if (m_laid.size() >= MaxTexts) {
            m_laid.clear();
        }
        found = m_laid.insert(key, layOut(painter, rect.width(), text));
    }
    const Laid& laid = *found;
    // Offsets as drawText works them out.
    qreal left = rect.x();
    if (alignment & Qt::AlignHCenter) {
        left += (rect.width() - laid.width) / 2;
    }
    qreal top = rect.y();
    if (alignment & Qt::AlignBottom) {
        top += rect.height() - laid.height;
    } else if (alignment & Qt::AlignVCenter) {
        top += (rect.height() - laid.height) / 2;
    }
    const bool clip = laid.height > rect.height();
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    for (const QGlyphRun& run : laid.runs) {
        painter.drawGlyphRun(QPointF(left, top), run);
    }
    if (clip) {
        painter.restore();
    }
}

qsizetype LaidOutTexts::settingOf(const QPainter& painter)
{
    const Setting setting { painter.font(), painter.device() ? painter.device()->logicalDpiY() : 0,
        painter.layoutDirection() };
    const qsizetype at = m_settings.indexOf(setting);
    if (at >= 0) {
        return at;
    }
    // A new font or screen: the texts laid out before are for good only if it comes back, which is
    // rare enough to start afresh.
    if (m_settings.size() >= 8) {
        m_settings.clear();
        m_laid.clear();
    }
    m_settings.append(setting);
    return m_settings.size() - 1;
}

LaidOutTexts::Laid LaidOutTexts::layOut(QPainter& painter, int width, const QString& text)
{
    // Laid out as drawText lays out one line: the painter's device, font and direction, no wrapping.
    QTextLayout layout(painter.fontMetrics().elidedText(text, Qt::ElideRight, width), painter.font(), painter.device());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return {};
    }
    line.setLineWidth(width);
    layout.endLayout();
    // The line's own height, with any fallback font's taller glyphs, as drawText aligns it.
    return { layout.glyphRuns(), line.horizontalAdvance(), line.ascent() + line.descent() };
}

} // namespace quillmar
