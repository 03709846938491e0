#include "core/DesignKit/ui/ToolbarLoadingButton.h"

#include <algorithm>

#include "core/DesignKit/ui/ActivityIndicator.h"

namespace quillmar {

ToolbarLoadingButton::ToolbarLoadingButton(const QString& title, std::function<void()> action, QWidget* parent)
    : QPushButton(parent)
    , m_title(title)
    , m_action(std::move(action))
    , m_spinner(new ActivityIndicator(this))
{
    setText(title);
    m_spinner->hide();
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action) {
            m_action();
        }
    });
}

void ToolbarLoadingButton::setLoading(bool loading)
{
    if (loading && !m_loading) {
        m_titleHeight = QPushButton::sizeHint().height();
    }
    m_loading = loading;
    // The label is replaced, not overlaid: the button takes the spinner's width.
    setText(loading ? QString() : m_title);
    m_spinner->setVisible(loading);
    updateGeometry();
}

QSize ToolbarLoadingButton::sizeHint() const
{
    if (m_loading) {
        // Only the width follows the label. The spinner fits in the title's height, so the bar the
        // button is in keeps its height, and a sheet measured to its content neither resizes nor
        // repaints whole when a save starts.
        const QSize spinner = m_spinner->sizeHint();
        return { spinner.width() + 8, std::max(m_titleHeight, spinner.height()) };
    }
    return QPushButton::sizeHint();
}

void ToolbarLoadingButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
}

} // namespace quillmar
