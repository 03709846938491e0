#include "core/DesignKit/ui/ToolbarLoadingButton.h"

#include "core/DesignKit/ui/ActivityIndicator.h"

namespace quillmar {

ToolbarLoadingButton::ToolbarLoadingButton(const QString& title, std::function<void()> action, QWidget* parent)
    : QToolButton(parent)
    , m_title(title)
    , m_action(std::move(action))
    , m_spinner(new ActivityIndicator(this))
{
    setText(title);
    m_spinner->hide();
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action) {
            m_action();
        }
    });
}

void ToolbarLoadingButton::setLoading(bool loading)
{
    m_loading = loading;
    // The label is replaced, not overlaid: the button takes the spinner's width.
    setText(loading ? QString() : m_title);
    m_spinner->setVisible(loading);
    updateGeometry();
}

QSize ToolbarLoadingButton::sizeHint() const
{
    if (m_loading) {
        return m_spinner->sizeHint() + QSize(8, 8);
    }
    return QToolButton::sizeHint();
}

void ToolbarLoadingButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
}

} // namespace quillmar
