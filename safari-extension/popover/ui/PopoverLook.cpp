#include "safari-extension/popover/ui/PopoverLook.h"

#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar::safari::PopoverLook {

namespace {

const QColor Surface = Qt::white;
// Near black for text: 16.8:1 on the surface.
const QColor Text(0x1d, 0x1d, 0x1f);
// The greyest text that keeps 4.5:1 on the surface.
const QColor DisabledText(0x76, 0x76, 0x76);

} // namespace

QPalette palette()
{
    QPalette palette;
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const QColor& text = group == QPalette::Disabled ? DisabledText : Text;
        for (const QPalette::ColorRole role : { QPalette::Window, QPalette::Base, QPalette::Button }) {
            palette.setColor(group, role, Surface);
        }
        for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
            palette.setColor(group, role, text);
        }
        palette.setColor(group, QPalette::Mid, QColor(0xc6, 0xc6, 0xc8));
    }
    return palette;
}

QColor focusColour()
{
    return QColor(0x0f, 0x3d, 0x5c);
}

QColor symbolTint()
{
    return QColor(0x4a, 0x4a, 0x4a);
}

QIcon symbolIcon(const QString& name, int side)
{
    QIcon icon;
    const QSize size(side, side);
    // Drawn for ordinary and for doubled pixel density: the icon hands out the one the screen needs.
    for (const qreal ratio : { 1.0, 2.0 }) {
        icon.addPixmap(IconRegistry::symbol(name, size, symbolTint(), ratio), QIcon::Normal);
        icon.addPixmap(IconRegistry::symbol(name, size, QColor(0xc6, 0xc6, 0xc8), ratio), QIcon::Disabled);
    }
    return icon;
}

} // namespace quillmar::safari::PopoverLook
