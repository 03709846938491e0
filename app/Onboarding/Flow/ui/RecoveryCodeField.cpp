#include "app/Onboarding/Flow/ui/RecoveryCodeField.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Account/RecoveryKeyText.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/LoadingButton.h"

namespace quillmar {

RecoveryCodeField::RecoveryCodeField(std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_action(std::move(action))
    , m_edit(new QLineEdit)
{
    m_edit->setObjectName(QStringLiteral("recoveryCodeField"));
    m_edit->setPlaceholderText(tr("Recovery Code"));
    m_edit->setAccessibleName(tr("Recovery Code"));
    m_edit->setFrame(false);
    m_container = new InputFieldContainer(std::nullopt, tr("Invalid code"), m_edit, this);
    m_confirm = LoadingButton::primary(
        tr("Confirm"), ButtonRole::cancel, [this] { m_action(); }, this);
    m_confirm->setObjectName(QStringLiteral("confirmRecoveryCode"));
    m_confirm->setAccessibleName(tr("Confirm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
    layout->addWidget(m_confirm);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        refreshButton();
        Q_EMIT recoveryCodeEdited(text);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { m_action(); });
    refreshButton();
}

void RecoveryCodeField::refreshButton()
{
    // A loading button stays disabled until the work ends.
    if (m_confirm->isLoading())
        return;
    m_confirm->setEnabled(recoveryKeyFromCode(m_edit->text()).has_value());
}

void RecoveryCodeField::setLoading(bool loading)
{
    // A loading button takes no presses, so it gives up the keyboard, which would pass on to the next
    // control (the bar's back button, where the next Space leaves the screen). It goes to the code
    // instead, where a wrong code is corrected.
    if (loading && m_confirm->hasFocus())
        m_edit->setFocus(Qt::OtherFocusReason);
    m_confirm->setLoading(loading);
    if (!loading)
        refreshButton();
}

void RecoveryCodeField::setShowError(bool show)
{
    m_container->setShowError(show);
}

bool RecoveryCodeField::showsError() const
{
    return m_container->showsError();
}

} // namespace quillmar
