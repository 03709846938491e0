#include "app/KeysScreens/ui/SidebarKeyLabel.h"

#include <QHBoxLayout>

#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "app/KeysScreens/ui/LockableLabel.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

SidebarKeyLabel::SidebarKeyLabel(std::shared_ptr<Key> key, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_label(new LockableLabel(m_key->name(), m_key->statusLabel()))
    , m_centering(
          new CenteringLabel(CenteringLabel::IconPainter(), KeysScreensWidgets::sidebarPictureSide(), m_label, this))
{
    KeysScreensWidgets::registerImages();
    setObjectName(QStringLiteral("sidebarKeyLabel"));
    m_centering->iconView()->setMinimumHeight(KeysScreensWidgets::sidebarPictureSide());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_centering);
    KeyChanges::onKeyChanged(*m_key, this, [this] { refresh(); });
    refresh();
}

void SidebarKeyLabel::refresh()
{
    Shown shown { m_key->name(), m_key->statusLabel(),
        KeyLabelRules::sidebarPicture(KeyLabelRules::KeyFacts::of(*m_key)), devicePixelRatioF() };
    if (shown == m_shown) {
        return;
    }
    m_label->setName(shown.name);
    m_label->setStatus(shown.status);
    setAccessibleName(shown.name);
    setAccessibleDescription(shown.status);
    m_shown = std::move(shown);
    // The pictures, symbols and the product's images alike, are drawn in the one colour the label
    // gives its icon.
    const KeyLabelRules::Picture picture = m_shown->picture;
    if (picture.source == KeyLabelRules::Picture::Source::none) {
        m_centering->setIconPainter({});
        return;
    }
    m_centering->setIconPainter([this, picture](const QColor& colour) {
        const QSize side(KeysScreensWidgets::sidebarPictureSide(), KeysScreensWidgets::sidebarPictureSide());
        return picture.source == KeyLabelRules::Picture::Source::system
            ? IconRegistry::symbol(picture.name, side, colour, devicePixelRatioF())
            : IconRegistry::monochromeImage(picture.name, side, colour, devicePixelRatioF());
    });
}

} // namespace quillmar
