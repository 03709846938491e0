#include "safari-extension/popover/ui/QMKeyInfoViewController.h"

#include <QFontMetrics>
#include <QLabel>

#include "safari-extension/popover/KeyPages.h"
#include "safari-extension/popover/ui/PopoverLook.h"
#include "safari-extension/popover/ui/QMBatteryBar.h"
#include "safari-extension/popover/ui/QMEmptyButton.h"

namespace quillmar::safari {

QMKeyInfoViewController::QMKeyInfoViewController(std::function<void(const QString&)> openApp, QWidget* parent)
    : QWidget(parent)
    , m_openApp(std::move(openApp))
    , m_keyNameLabel(new QLabel(this))
    , m_rangeLabel(new QLabel(this))
    , m_batteryPercentLabel(new QLabel(this))
    , m_progressBar2(new QMBatteryBar(this))
    , m_settingsButton(new QMEmptyButton(QString(), this))
{
    setFixedSize(TileWidth, TileHeight);
    m_keyNameLabel->setObjectName(QStringLiteral("keyNameLabel"));
    m_rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
    m_batteryPercentLabel->setObjectName(QStringLiteral("batteryPercentLabel"));
    m_progressBar2->setObjectName(QStringLiteral("progressBar2"));
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    m_settingsButton->setIcon(PopoverLook::symbolIcon(QStringLiteral("gear"), 16));
    m_settingsButton->setIconSize(QSize(16, 16));
    m_settingsButton->setAccessibleName(QStringLiteral("Settings"));
    for (QLabel* label : { m_keyNameLabel, m_rangeLabel, m_batteryPercentLabel }) {
        label->setAlignment(Qt::AlignCenter);
    }
    QFont name = m_keyNameLabel->font();
    name.setBold(true);
    m_keyNameLabel->setFont(name);
    m_keyNameLabel->setGeometry(0, 8, TileWidth, 22);
    m_rangeLabel->setGeometry(0, 32, TileWidth, 20);
    m_progressBar2->setGeometry(20, 58, 60, 18);
    m_batteryPercentLabel->setGeometry(0, 78, TileWidth, 18);
    m_settingsButton->setGeometry(38, 96, 24, 22);
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        m_openApp(KeyPages::KeyTile { {}, m_keyUID }.settingsPage());
    });
}

void QMKeyInfoViewController::show(const QJsonValue& entry)
{
    const KeyPages::KeyTile tile = KeyPages::KeyTile::fromEntry(entry);
    m_batteryPercentLabel->setText(tile.batteryText());
    m_rangeLabel->setText(tile.rangeText());
    // Centred in the narrow tile, a long name would lose both its ends: it is cut at its end only,
    // and only when it does not fit. The whole name stays in the tooltip and for screen readers.
    const QFontMetrics metrics(m_keyNameLabel->font());
    m_keyNameLabel->setText(metrics.elidedText(tile.name, Qt::ElideRight, m_keyNameLabel->contentsRect().width()));
    m_keyNameLabel->setToolTip(tile.name);
    m_keyNameLabel->setAccessibleName(tile.name);
    m_keyUID = tile.uid;
    setRangeColors(tile.inRange);
    m_progressBar2->batteryStateWithProgress(float(tile.percent) / 100.0f, tile.inRange, tile.charging);
}

void QMKeyInfoViewController::setRangeColors(bool inRange)
{
    const QColor color = KeyPages::KeyTile { {}, {}, inRange }.textColor();
    for (QLabel* label : { m_batteryPercentLabel, m_rangeLabel }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

} // namespace quillmar::safari
