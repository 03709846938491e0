#include "safari-extension/popover/ui/QMAddKeyViewController.h"

#include <QLabel>

#include "safari-extension/popover/ui/PopoverLook.h"
#include "safari-extension/popover/ui/QMEmptyButton.h"
#include "safari-extension/popover/ui/QMKeyInfoViewController.h"

namespace quillmar::safari {

QMAddKeyViewController::QMAddKeyViewController(std::function<void(const QString&)> openApp, QWidget* parent)
    : QWidget(parent)
    , m_addButton(new QMEmptyButton(QString(), this))
{
    setFixedSize(QMKeyInfoViewController::TileWidth, QMKeyInfoViewController::TileHeight);
    m_addButton->setObjectName(QStringLiteral("addQuillmarButton"));
    m_addButton->setIcon(PopoverLook::symbolIcon(QStringLiteral("plus.circle"), 36));
    m_addButton->setIconSize(QSize(36, 36));
    m_addButton->setAccessibleName(QStringLiteral("Add a Quillmar"));
    m_addButton->setGeometry(25, 20, 50, 50);
    auto* caption = new QLabel(QStringLiteral("Add a Quillmar"), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(0, 78, QMKeyInfoViewController::TileWidth, 20);
    connect(m_addButton, &QPushButton::clicked, this,
        [openApp = std::move(openApp)] { openApp(QStringLiteral("add-quillmar")); });
}

} // namespace quillmar::safari
