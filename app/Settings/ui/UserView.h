#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "app/Settings/ui/AccountPages.h"
#include "core/Foundation/AccountIdentifiers.h"

class QPushButton;

namespace quillmar {

class ListRowView;
class OnboardingNavigationViewModel;
class User;

// The pane of one signed-in account: e-mail, name, two-factor PIN, group sharing, the recovery code
// and "Logout".
class UserView : public QWidget {
    Q_OBJECT

public:
    UserView(std::shared_ptr<User> user, AccountPages::Services services, OnboardingNavigationViewModel& navigation,
        QWidget* parent = nullptr);

    UserViewModel& viewModel() const { return *m_viewModel; }

    // What the logout confirmation runs once the password was checked (no login: unknown address).
    void logout(const std::optional<LoginId>& loginId);
    void showEnableGroupShareAlert();
    void showLogoutConfirmation();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void presentRecoveryCodeSheet();

    std::shared_ptr<User> m_user;
    AccountPages::Services m_services;
    OnboardingNavigationViewModel& m_navigation;
    UserViewModel* m_viewModel;
    QWidget* m_nameRow;
    QWidget* m_groupShare;
    QPushButton* m_enableGroupShare;
    QPushButton* m_groupRequests;
};

} // namespace quillmar
