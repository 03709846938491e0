#include "app/BridgeProtocol/ui/AuthenticateForBrowserExtensionView.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/BridgeProtocol/AuthenticateForBrowserExtensionViewModel.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "base/QMLogger.h"
#include "core/Account/AccountNotifications.h"
#include "core/Account/User.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

AuthenticateForBrowserExtensionView::AuthenticateForBrowserExtensionView(std::shared_ptr<User> user,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> client, NotificationCenter& center,
    QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_center(center)
    , m_viewModel(new AuthenticateForBrowserExtensionViewModel(std::move(userStore), std::move(client), this))
{
    setObjectName(QStringLiteral("authUser"));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(
        int(Padding::standard), int(Padding::standard), int(Padding::standard), int(Padding::standard));
    column->setSpacing(0);

    auto* headline = new Headline(QStringLiteral("Quillmar is trying to unlock the browser extension"), content);
    headline->setObjectName(QStringLiteral("authUserHeadline"));
    // The whole column's width: the label centres its own lines, and a layout alignment would hold it
    // to its preferred width, where the text wraps to more lines than the column's height for it.
    column->addWidget(headline);
    column->addSpacing(int(Padding::large));

    m_field = new PasswordField(QStringLiteral("Password"));
    m_field->setObjectName(QStringLiteral("authUserPassword"));
    m_container
        = new InputFieldContainer(QStringLiteral("Password for ") + m_user->email(), QString(), m_field, content);
    auto* fields = new QVBoxLayout();
    fields->setSpacing(int(Spacing::tiny));
    fields->addWidget(m_container);
    column->addLayout(fields);
    column->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BackgroundView(content, false, this));

    connect(m_field, &QLineEdit::textEdited, m_viewModel, &AuthenticateForBrowserExtensionViewModel::setPassword);
    connect(m_field, &QLineEdit::returnPressed, this, &AuthenticateForBrowserExtensionView::submit);
    connect(m_viewModel, &AuthenticateForBrowserExtensionViewModel::passwordChanged, this,
        &AuthenticateForBrowserExtensionView::render);
    connect(m_viewModel, &AuthenticateForBrowserExtensionViewModel::stateChanged, this,
        &AuthenticateForBrowserExtensionView::render);

    // Unlocked here or any other way: the window has done its part.
    const UserId id = m_user->id();
    m_unlocked = m_center.observe(
        AccountNotifications::userIsAuthenticated.toString(), this, [this, id](const Notification& notification) {
            const auto* other = qobject_cast<const User*>(notification.object.data());
            if (other && other->id() == id) {
                window()->close();
            }
        });
    render();
}

void AuthenticateForBrowserExtensionView::render()
{
    if (m_field->text() != m_viewModel->password()) {
        m_field->setText(m_viewModel->password());
    }
    m_container->setErrorLabel(m_viewModel->errorMessage());
    m_container->setShowError(m_viewModel->showsError());
}

void AuthenticateForBrowserExtensionView::submit()
{
    QPointer<AuthenticateForBrowserExtensionView> self(this);
    auto check = [](QPointer<AuthenticateForBrowserExtensionView> view, QCoro::Task<bool> checking) -> QCoro::Task<> {
        const bool unlocked = co_await checking;
        if (view && !unlocked) {
            view->m_field->setFocus();
        }
    };
    runDetached(check(self, m_viewModel->authenticate(m_user)), QMLogger::generic(), QStringLiteral("Password check"));
}

void AuthenticateForBrowserExtensionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_visible = true;
    m_field->setFocus();
}

void AuthenticateForBrowserExtensionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_visible) {
        return;
    }
    m_visible = false;
    // A window opened again starts empty; the typed password does not outlive the window.
    m_viewModel->reset();
    m_center.post(BridgeAuthorisationKeys::notificationUserWindowDidDismiss.toString(), m_user.get());
}

} // namespace quillmar
