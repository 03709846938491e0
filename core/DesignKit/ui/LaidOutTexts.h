#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

class QPainter;
class QRect;

namespace quillmar {

// One-line texts elided to a width and laid out once, then drawn from their kept glyphs. A list
// draws its rows again at every scroll step, selection, hover and item added around them; shaping
// and eliding each row's texts anew was most of what a row cost. A text lands on the very pixels
// that `QPainter::drawText` of its elided form gives it.
class LaidOutTexts {
public:
    // Draws `text`, elided at its right to `rect`'s width, in `rect` as `alignment` places it (at the
    // left or centred; at the top, the bottom or centred), in the painter's font and pen; a text
    // taller than `rect` is cut at its edges.
    void draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text);

private:
    // More than the texts of a tall window's rows, so a list scrolled back and forth finds them kept.
    static constexpr qsizetype MaxTexts = 512;

    // What a text is laid out with, besides itself and its width.
    struct Setting {
        QFont font;
        int dpi = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;

        friend bool operator==(const Setting&, const Setting&) = default;
    };
    struct Key {
        QString text;
        int width = 0;
        qsizetype setting = 0;

        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.width, key.setting);
        }
    };
    struct Laid {
        QList<QGlyphRun> runs;
        qreal width = 0;
        qreal height = 0;
    };

    qsizetype settingOf(const QPainter& painter);
    static Laid layOut(QPainter& painter, int width, const QString& text);

    QList<Setting> m_settings;
    QHash<Key, Laid> m_laid;
};

} // namespace quillmar
