#include "core/DesignKit/ui/LoadingButton.h"

#include <QEvent>

#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"

namespace quillmar {

LoadingButton::LoadingButton(
    const QString& text, ButtonRole role, Look look, std::function<void()> action, QWidget* parent)
    : QPushButton(text, parent)
    , m_role(role)
    , m_look(look)
    , m_action(std::move(action))
    , m_spinner(new ActivityIndicator(this))
    , m_text(text)
{
    setAutoDefault(false);
    m_spinner->hide();
    applyLook();
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_loading && m_action) {
            m_action();
        }
    });
}

LoadingButton* LoadingButton::primary(
    const QString& title, ButtonRole role, std::function<void()> action, QWidget* parent)
{
    return new LoadingButton(title, role, Look::primary, std::move(action), parent);
}

LoadingButton* LoadingButton::tertiary(const QString& title, std::function<void()> action, QWidget* parent)
{
    return new LoadingButton(title, ButtonRole::cancel, Look::tertiary, std::move(action), parent);
}

void LoadingButton::setLoading(bool loading)
{
    if (loading == m_loading) {
        return;
    }
    m_loading = loading;
    if (loading) {
        // Hold the label's size while the spinner stands in for it.
        m_text = text();
        setFixedSize(size().isValid() && isVisible() ? size() : sizeHint());
        setText(QString());
    } else {
        setText(m_text);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    m_spinner->setVisible(loading);
    setEnabled(!loading);
}

void LoadingButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
}

void LoadingButton::applyLook()
{
    switch (m_look) {
    case Look::plain:
        break;
    case Look::primary:
        setStyleSheet(ButtonStyleSheet::primary(m_role));
        break;
    case Look::tertiary:
        // Follows its window's activation, also once it is shown in a window that is already active.
        TertiaryButtonStyle::apply(this, m_role);
        break;
    }
}

} // namespace quillmar
