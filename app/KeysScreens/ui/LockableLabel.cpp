#include "app/KeysScreens/ui/LockableLabel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"

namespace quillmar {

LockableLabel::LockableLabel(const QString& name, const QString& status, QWidget* parent)
    : QWidget(parent)
    , m_name(new QLabel(name, this))
    , m_status(new QLabel(status, this))
{
    setObjectName(QStringLiteral("lockableLabel"));
    m_name->setObjectName(QStringLiteral("lockableName"));
    m_status->setObjectName(QStringLiteral("lockableStatus"));
    for (QLabel* label : { m_name, m_status }) {
        label->setTextFormat(Qt::PlainText);
    }
    m_status->setFont(fontFor(FontStyle::footnote, font()));
    KeysScreensWidgets::setTextColor(m_name, colorOf(ColorName::primary));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_name);
    layout->addWidget(m_status);
    applyStatusColor();
}

void LockableLabel::setName(const QString& name)
{
    m_name->setText(name);
}

void LockableLabel::setStatus(const QString& status)
{
    m_status->setText(status);
}

void LockableLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        applyStatusColor();
    }
}

void LockableLabel::applyStatusColor()
{
    m_statusColor = colorOf(Tint { ColorName::secondary, isActiveWindow() ? 1.0 : 0.5 });
    KeysScreensWidgets::setTextColor(m_status, m_statusColor);
}

} // namespace quillmar
