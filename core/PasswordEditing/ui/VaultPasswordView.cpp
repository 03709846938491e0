#include "core/PasswordEditing/ui/VaultPasswordView.h"

#include <QVBoxLayout>

#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/PasswordField.h"

namespace quillmar {

VaultPasswordView* VaultPasswordView::forEmail(const QString& email, std::function<void()> action, QWidget* parent)
{
    return new VaultPasswordView(QStringLiteral("Password for ") + email, std::move(action), parent);
}

VaultPasswordView::VaultPasswordView(const QString& label, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vaultPasswordView"));
    m_field = new PasswordField(QStringLiteral("Password"));
    m_field->setObjectName(QStringLiteral("vaultPasswordField"));
    m_field->setAccessibleName(label);
    m_container = new InputFieldContainer(label, QStringLiteral("Invalid password"), m_field, this);
    // Whoever moves the focus to this view means its field: typing goes there.
    setFocusProxy(m_field);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
    connect(m_field, &QLineEdit::returnPressed, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    connect(m_field, &QLineEdit::textChanged, this, &VaultPasswordView::passwordChanged);
}

QString VaultPasswordView::password() const
{
    return m_field->text();
}

void VaultPasswordView::setPassword(const QString& password)
{
    if (m_field->text() != password) {
        m_field->setText(password);
    }
}

void VaultPasswordView::setShowError(bool show)
{
    m_container->setShowError(show);
}

bool VaultPasswordView::showsError() const
{
    return m_container->showsError();
}

} // namespace quillmar
