#include "safari-extension/popover/ui/QMAddKeyViewController.h"

#include <QLabel>

#include "safari-extension/popover/ui/QMEmptyButton.h"
#include "safari-extension/popover/ui/QMKeyInfoViewController.h"

namespace quillmar::safari {

QMAddKeyViewController::QMAddKeyViewController(std::function<void(const QString&)> openApp, QWidget* parent)
    : QWidget(parent)
    , m_addButton(new QMEmptyButton(QStringLiteral("+"), this))
{
    setFixedSize(QMKeyInfoViewController::TileWidth, QMKeyInfoViewController::TileHeight);
    m_addButton->setObjectName(QStringLiteral("addQuillmarButton"));
    QFont font = m_addButton->font();
    font.setPointSizeF(font.pointSizeF() * 2.5);
    m_addButton->setFont(font);
    m_addButton->setGeometry(25, 20, 50, 50);
    auto* caption = new QLabel(QStringLiteral("Add a Quillmar"), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(0, 78, QMKeyInfoViewController::TileWidth, 20);
    connect(m_addButton, &QPushButton::clicked, this,
        [openApp = std::move(openApp)] { openApp(QStringLiteral("add-quillmar")); });
}

} // namespace quillmar::safari
