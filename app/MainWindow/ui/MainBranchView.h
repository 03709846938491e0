#pragma once

#include <memory>

#include <QWidget>

#include "app/MainWindow/ui/MainSplitView.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"

namespace quillmar {

class PasswordProtectedView;
class PasswordProtectedViewModifier;
class User;

// The active user's branch of the main window: the password window behind the user's password gate.
// The window exists only while the user is authenticated: whenever the vault closes (sleep, a screen
// lock, a manual or automatic lock) it is destroyed with everything in it and the gate takes its
// place; when the user is authenticated again a new window opens, on "All Passwords".
class MainBranchView : public QWidget {
    Q_OBJECT

public:
    MainBranchView(std::shared_ptr<User> user, MainSplitView::Environment environment,
        PasswordProtectedViewModel::Dependencies gate, QWidget* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }
    // Null while the gate is shut.
    MainSplitView* splitView() const;
    PasswordProtectedView* gate() const;
    PasswordProtectedViewModifier* protection() const { return m_protection; }

private:
    std::shared_ptr<User> m_user;
    MainSplitView::Environment m_environment;
    PasswordProtectedViewModifier* m_protection;
};

} // namespace quillmar
