#pragma once

#include <memory>

#include <QWidget>

class QVBoxLayout;

namespace quillmar {

class OnboardingNavigationViewModel;
class UserStore;

// The signed-in accounts in the store's order, each opening its pane, and "Add Account". The list
// follows the store and marks no account active.
class ManageAccountsView : public QWidget {
    Q_OBJECT

public:
    ManageAccountsView(
        std::shared_ptr<UserStore> userStore, OnboardingNavigationViewModel& navigation, QWidget* parent = nullptr);

private:
    void rebuild();

    std::shared_ptr<UserStore> m_userStore;
    OnboardingNavigationViewModel& m_navigation;
    QWidget* m_accounts;
    QVBoxLayout* m_rows;
    QList<QMetaObject::Connection> m_userConnections;
};

} // namespace quillmar
