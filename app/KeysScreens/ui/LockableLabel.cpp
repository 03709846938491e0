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

void LockableLabel::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        applyStatusColor();
    }
}

bool LockableLabel::event(QEvent* event)
{
    switch (event->type()) {
    // A label inside a window hears of its window's (de)activation by the window's events, which the
    // window passes down to its visible children only (a hidden label catches up when it shows); a
    // label that is a window itself gets the change event.
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
    case QEvent::Show:
        applyStatusColor();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void LockableLabel::applyStatusColor()
{
    // The label is drawn on the rows of the sidebar's list, which paint the base colour, or the
    // selection's under a selected row, where the secondary grey would not read. While the window is
    // inactive the status fades, but never below what stays readable there.
    const QColor background = palette().color(m_selected ? QPalette::Highlight : QPalette::Base);
    const Tint tint { m_selected ? ColorName::primary : ColorName::secondary, isActiveWindow() ? 1.0 : 0.5 };
    const QColor color = legibleOn(tint, background);
    if (color != m_statusColor || m_status->styleSheet().isEmpty()) {
        m_statusColor = color;
        KeysScreensWidgets::setTextColor(m_status, m_statusColor);
    }
}

} // namespace quillmar
