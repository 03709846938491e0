#include "app/KeysScreens/ui/KeyListRowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/IconSize.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

namespace {

// A battery symbol in the palette green, secondary, green: the charge (and a charging bolt cut out of
// it) in green inside a frame in the secondary colour. The theme draws its batteries on 22 units, the
// inside of the frame from (2, 6) to (19, 16).
QPixmap paletteBattery(const QString& symbol, QSize size, qreal ratio)
{
    QPixmap picture = IconRegistry::symbol(symbol, size, colorOf(ColorName::secondary), ratio);
    const QPixmap charge = IconRegistry::symbol(symbol, size, colorOf(ColorName::green), ratio);
    const qreal unit = size.width() / 22.0;
    QPainter painter(&picture);
    painter.setClipRect(QRectF(2 * unit, 6 * unit, 17 * unit, 10 * unit));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, charge);
    return picture;
}

} // namespace

KeyListRowView::KeyListRowView(std::shared_ptr<Key> key, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_icon(new QLabel)
    , m_name(new QLabel)
    , m_status(new QLabel)
    , m_batteryGroup(new QWidget)
    , m_batteryText(new QLabel(m_batteryGroup))
    , m_batterySymbol(new QLabel(m_batteryGroup))
{
    KeysScreensWidgets::registerImages();
    setObjectName(QStringLiteral("keyListRow"));
    m_icon->setObjectName(QStringLiteral("keyRowIcon"));
    m_name->setObjectName(QStringLiteral("keyRowName"));
    m_status->setObjectName(QStringLiteral("keyRowStatus"));
    m_batteryGroup->setObjectName(QStringLiteral("keyRowBattery"));
    m_batteryText->setObjectName(QStringLiteral("keyRowBatteryText"));
    m_batterySymbol->setObjectName(QStringLiteral("keyRowBatterySymbol"));
    for (QLabel* label : { m_name, m_status, m_batteryText }) {
        label->setTextFormat(Qt::PlainText);
    }
    const int side = rawValue(IconSize::list);
    m_icon->setFixedSize(side, side);
    m_name->setFont(fontFor(FontStyle::semibold, font()));
    m_status->setFont(fontFor(FontStyle::footnote, font()));
    m_batteryText->setFont(fontFor(FontStyle::subheadline, font()));
    KeysScreensWidgets::setTextColor(m_name, colorOf(ColorName::primary));
    KeysScreensWidgets::setTextColor(m_batteryText, colorOf(ColorName::secondary));

    auto* battery = new QHBoxLayout(m_batteryGroup);
    battery->setContentsMargins(0, 0, 0, 0);
    battery->addWidget(m_batteryText);
    battery->addWidget(m_batterySymbol);
    auto* statusLine = new QHBoxLayout;
    statusLine->addWidget(m_status);
    statusLine->addStretch(1);
    statusLine->addWidget(m_batteryGroup);
    auto* title = new QWidget;
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(m_name);
    titleLayout->addLayout(statusLine);
    // The icon keeps the colour of the key's state; the label lines the names up with other rows'.
    auto* label = new CenteringLabel(m_icon, title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    KeyChanges::onKeyChanged(*m_key, this, [this] { refresh(); });
    refresh();
}

void KeyListRowView::refresh()
{
    const KeyLabelRules::KeyFacts facts = KeyLabelRules::KeyFacts::of(*m_key);
    m_name->setText(m_key->name());
    m_status->setText(m_key->statusLabel());
    m_statusColor = KeyLabelRules::statusColor(facts);
    KeysScreensWidgets::setTextColor(m_status, colorOf(m_statusColor));
    setAccessibleName(m_key->name());
    setAccessibleDescription(m_key->statusLabel());

    m_rowIcon = KeyLabelRules::rowIcon(facts);
    const QSize side(rawValue(IconSize::list), rawValue(IconSize::list));
    switch (m_rowIcon.picture.source) {
    case KeyLabelRules::Picture::Source::none:
        m_icon->clear();
        break;
    case KeyLabelRules::Picture::Source::system:
        m_icon->setPixmap(
            IconRegistry::symbol(m_rowIcon.picture.name, side, colorOf(m_rowIcon.tint), devicePixelRatioF()));
        break;
    case KeyLabelRules::Picture::Source::custom:
        // The product's key images are drawn in one colour, as symbols are; their cut-outs (a fob's
        // button, a frozen fob's snowflake) stay open, as they do in the sidebar.
        m_icon->setPixmap(
            IconRegistry::monochromeImage(m_rowIcon.picture.name, side, colorOf(m_rowIcon.tint), devicePixelRatioF()));
        break;
    }

    m_battery = KeyLabelRules::batteryBadge(facts);
    m_batteryGroup->setVisible(m_battery.has_value());
    if (m_battery) {
        m_batteryText->setText(m_battery->text);
        const QSize batterySide(20, 20);
        m_batterySymbol->setPixmap(m_battery->palette
                ? paletteBattery(m_battery->symbol, batterySide, devicePixelRatioF())
                : IconRegistry::symbol(
                    m_battery->symbol, batterySide, colorOf(ColorName::secondary), devicePixelRatioF()));
    }
}

} // namespace quillmar
