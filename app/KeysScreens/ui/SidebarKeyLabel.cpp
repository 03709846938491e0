#include "app/KeysScreens/ui/SidebarKeyLabel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "app/KeysScreens/ui/LockableLabel.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

namespace {

// The label's pictures take the height of the title3 text.
int pictureSide()
{
    return rawValue(TextStyle::title3) + 9;
}

} // namespace

SidebarKeyLabel::SidebarKeyLabel(std::shared_ptr<Key> key, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_icon(new QLabel(this))
    , m_label(new LockableLabel(m_key->name(), m_key->statusLabel(), this))
{
    KeysScreensWidgets::registerImages();
    setObjectName(QStringLiteral("sidebarKeyLabel"));
    m_icon->setObjectName(QStringLiteral("sidebarKeyIcon"));
    m_icon->setFixedSize(pictureSide(), pictureSide());
    m_icon->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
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
    const KeyLabelRules::Picture& picture = m_shown->picture;
    const QSize side(pictureSide(), pictureSide());
    switch (picture.source) {
    case KeyLabelRules::Picture::Source::none:
        m_icon->clear();
        break;
    case KeyLabelRules::Picture::Source::system:
        m_icon->setPixmap(IconRegistry::symbol(picture.name, side, colorOf(ColorName::primary), devicePixelRatioF()));
        break;
    case KeyLabelRules::Picture::Source::custom:
        m_icon->setPixmap(IconRegistry::image(picture.name, side, devicePixelRatioF()));
        break;
    }
}

} // namespace quillmar
