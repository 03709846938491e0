#include "core/DesignKit/ui/InputFieldContainer.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

InputFieldContainer::InputFieldContainer(
    const std::optional<QString>& label, const std::optional<QString>& errorLabel, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_box(new QFrame(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::tiny));
    if (label) {
        auto* title = new QLabel(*label, this);
        title->setObjectName(QStringLiteral("inputLabel"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(fontFor(FontStyle::subheadline, font()));
        layout->addWidget(title);
    }
    m_box->setObjectName(QStringLiteral("inputBox"));
    m_box->setStyleSheet(QStringLiteral("QFrame#inputBox { background-color: %1; border-radius: %2px; }"
                                        "QFrame#inputBox QLineEdit { background: transparent; border: none; }")
                             .arg(colorOf(ColorName::inputContainerColor).name())
                             .arg(CornerRadius::standard));
    auto* boxLayout = new QHBoxLayout(m_box);
    const int inset = static_cast<int>(Padding::input);
    boxLayout->setContentsMargins(inset, inset, inset, inset);
    content->setParent(m_box);
    boxLayout->addWidget(content);
    m_box->installEventFilter(this);
    layout->addWidget(m_box);
    if (errorLabel) {
        m_error = new QLabel(*errorLabel, this);
        m_error->setObjectName(QStringLiteral("inputError"));
        m_error->setTextFormat(Qt::PlainText);
        m_error->setFont(fontFor(FontStyle::subheadline, font()));
        m_error->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::red).name()));
        QSizePolicy policy = m_error->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_error->setSizePolicy(policy);
        m_error->setVisible(false);
        layout->addWidget(m_error);
    }
}

void InputFieldContainer::setShowError(bool show)
{
    m_showError = show;
    if (m_error) {
        m_error->setVisible(show);
    }
}

void InputFieldContainer::setErrorLabel(const QString& text)
{
    if (m_error) {
        m_error->setText(text);
    }
}

bool InputFieldContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::MouseButtonPress) {
        m_content->setFocus(Qt::MouseFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillmar
