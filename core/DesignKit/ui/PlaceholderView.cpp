#include "core/DesignKit/ui/PlaceholderView.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

namespace {

// The title over the content, as the titled placeholder shows them.
QWidget* titledBody(const QString& title, QWidget* content)
{
    auto* body = new QWidget;
    auto* titleLabel = new QLabel(title, body);
    titleLabel->setObjectName(QStringLiteral("placeholderTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(static_cast<int>(Spacing::large));
    stack->addWidget(titleLabel);
    if (content) {
        stack->addWidget(content, 0, Qt::AlignHCenter);
    }
    return body;
}

} // namespace

PlaceholderView::PlaceholderView(const QString& title, QWidget* content, QWidget* parent)
    : PlaceholderView(titledBody(title, content), parent)
{
}

PlaceholderView::PlaceholderView(QWidget* body, QWidget* parent)
    : QWidget(parent)
    , m_panel(new QFrame(this))
{
    m_panel->setObjectName(QStringLiteral("placeholderPanel"));
    m_panel->setStyleSheet(QStringLiteral("QFrame#placeholderPanel { background-color: %1; border-radius: %2px; }")
                               .arg(colorOf(ColorName::mattBlackContainerColor).name())
                               .arg(CornerRadius::standard));
    auto* frame = new QVBoxLayout(m_panel);
    const int extraLarge = static_cast<int>(Spacing::extraLarge);
    frame->setContentsMargins(0, extraLarge, 0, extraLarge);
    frame->addWidget(body);
}

QSize PlaceholderView::sizeHint() const
{
    const QSize panel = m_panel->sizeHint();
    return { qMin(panel.width(), static_cast<int>(Sizing::maxPlaceholderWidth)) + 2 * SceneMargin,
        panel.height() + 2 * SceneMargin };
}

void PlaceholderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Inside the scene margin: the whole width up to the placeholder width, centred both ways.
    const int panelWidth = qMax(0, qMin(width() - 2 * SceneMargin, static_cast<int>(Sizing::maxPlaceholderWidth)));
    const int wanted
        = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(panelWidth) : m_panel->sizeHint().height();
    const int panelHeight = qMin(wanted, qMax(0, height() - 2 * SceneMargin));
    m_panel->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
}

PlaceholderView* emptyItemPlaceholder(QWidget* view)
{
    return new PlaceholderView(view);
}

} // namespace quillmar
