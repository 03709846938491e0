#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QStringList>

namespace quillmar {

// Draws the pictures the screens name: platform symbols ("chevron.right"), monochrome and tinted as
// the caller says, and the product's own images ("qm.logo"), in their own colours. A name it does
// not know draws a visible fallback glyph and is logged once; it never throws, so a typo in a screen
// shows up on screen and in the log instead of taking the window down.
//
// Each picture is drawn from its vector source once per name, size, colour, device pixel ratio and fit
// and then kept: a window repaints its background, and a sidebar its key's picture, far more often
// than either changes. What is kept is bounded by its pixels (`KeptBytes`), the least recently asked
// for going first. A picture whose size follows a window's is drawn with `drawnImage` and kept by its
// view at the size it has now: kept here, every size a window passed through would stay until pushed
// out. Like the pixmaps it hands out, it is used from the GUI thread only.
class IconRegistry {
public:
    static constexpr qint64 KeptBytes = qint64(64) << 20;

    static QStringList symbolNames();
    static QStringList imageNames();
    static bool hasSymbol(const QString& name);
    static bool hasImage(const QString& name);

    // The symbol fitted into `size` (points), in `tint`.
    static QPixmap symbol(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio = 1.0);
    // The product image fitted into `size` without distortion, or stretched over it.
    static QPixmap image(
        const QString& name, QSize size, qreal devicePixelRatio = 1.0, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    // The product image in one colour, as a symbol is drawn: its light marks in `tint`, its dark
    // cut-outs clear.
    static QPixmap monochromeImage(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio = 1.0);
    // The same picture as `image`, drawn anew and not kept.
    static QPixmap drawnImage(
        const QString& name, QSize size, qreal devicePixelRatio = 1.0, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    // Whatever `name` is: a symbol in `tint`, else an image, else the fallback glyph.
    static QPixmap any(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio = 1.0);

    // The frames of a variable-colour animation. A picture's variable layers are the elements of its
    // source with the ids "variable-1", "variable-2", … (inner to outer); a frame draws the rest of the
    // picture and of those layers only `shownLayer` (0: none). Drawn anew each time, not kept: an
    // animating view keeps its few frames itself. A symbol takes `tint`, an image its own colours.
    enum class Source { symbol, image };
    static int variableLayerCount(Source source, const QString& name);
    static QPixmap variableLayerFrame(
        Source source, const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio, int shownLayer);

    static QPixmap fallbackGlyph(QSize size, const QColor& tint, qreal devicePixelRatio = 1.0);

    // Forgets the kept pictures, so that the next ones are drawn anew. Their sources are resources,
    // which do not change while the program runs: the program itself never needs it.
    static void forgetKept();
    // The pixels kept now, in bytes.
    static qint64 keptBytes();
};

} // namespace quillmar
