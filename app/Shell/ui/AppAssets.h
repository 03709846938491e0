#pragma once

#include <optional>

#include <QColor>
#include <QPixmap>
#include <QStringList>

class QPainter;
class QRectF;

namespace quillmar {

// The application's named colours and images, looked up by the names screens use: the application's
// own images ("AppBackground", "MacAppIcon") and, by the same call, the design kit's colours and
// images ("QMPrimaryColor", "QMBlueColor", "containerColor", …; "qm.logo").
class AppAssets {
public:
    AppAssets() = delete;

    static QStringList colorNames();
    static QStringList imageNames();

    // Nothing for a name neither the application nor the kit has.
    static std::optional<QColor> color(QStringView name);
    // A null pixmap for an unknown name. Drawn at `size` (in device-independent pixels), stretched.
    static QPixmap image(QStringView name, QSize size, qreal devicePixelRatio = 1.0);
    // Draws the named image straight into `target` of `painter`, without an intermediate pixmap:
    // for a window-sized background, whose pixmap would cost more than the drawing. False for an
    // unknown name.
    static bool paint(QStringView name, QPainter& painter, const QRectF& target);
};

} // namespace quillmar
