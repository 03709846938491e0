#include "app/Shell/ui/AppAssets.h"

#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include "core/DesignKit/ColorName.h"

// Resources of a static library are registered by hand: the linker would drop their initialiser.
static void initShellImages()
{
    Q_INIT_RESOURCE(ShellImages);
}

namespace quillmar {

namespace {

struct NamedColor {
    QStringView name;
    QColor color;
};

const QList<NamedColor>& appColors()
{
    // The kit holds every named colour the screens use so far.
    static const QList<NamedColor> colors {};
    return colors;
}

struct NamedImage {
    QStringView name;
    QString path;
};

const QList<NamedImage>& appImages()
{
    static const QList<NamedImage> images = [] {
        initShellImages();
        return QList<NamedImage> {
            { u"qm.logo", QStringLiteral(":/designkit/images/qm.logo.svg") },
            { u"AppBackground", QStringLiteral(":/shell/images/AppBackground.svg") },
            { u"MacAppIcon", QStringLiteral(":/shell/images/MacAppIcon.svg") },
        };
    }();
    return images;
}

} // namespace

QStringList AppAssets::colorNames()
{
    QStringList names;
    for (const NamedColor& entry : appColors()) {
        names.append(entry.name.toString());
    }
    for (const ColorName kit : allCases<ColorName>()) {
        names.append(rawValue(kit).toString());
    }
    return names;
}

QStringList AppAssets::imageNames()
{
    QStringList names;
    for (const NamedImage& entry : appImages()) {
        names.append(entry.name.toString());
    }
    return names;
}

std::optional<QColor> AppAssets::color(QStringView name)
{
    for (const NamedColor& entry : appColors()) {
        if (entry.name == name) {
            return entry.color;
        }
    }
    if (const std::optional<ColorName> kit = enumFromRawValue<ColorName>(name)) {
        return colorOf(*kit);
    }
    return std::nullopt;
}

QPixmap AppAssets::image(QStringView name, QSize size, qreal devicePixelRatio)
{
    for (const NamedImage& entry : appImages()) {
        if (entry.name != name) {
            continue;
        }
        QSvgRenderer renderer(entry.path);
        if (!renderer.isValid() || size.isEmpty()) {
            return {};
        }
        QPixmap pixmap(size * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return pixmap;
    }
    return {};
}

bool AppAssets::paint(QStringView name, QPainter& painter, const QRectF& target)
{
    for (const NamedImage& entry : appImages()) {
        if (entry.name == name) {
            QSvgRenderer renderer(entry.path);
            if (!renderer.isValid()) {
                return false;
            }
            renderer.render(&painter, target);
            return true;
        }
    }
    return false;
}

} // namespace quillmar
