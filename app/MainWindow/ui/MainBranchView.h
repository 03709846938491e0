#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "app/MainWindow/ui/MainSplitView.h"

class QStackedLayout;

namespace quillmar {

class User;

// The active user's branch of the main window: the password window exists only while the user is
// authenticated. Whenever the vault closes (a lock, sleep, a manual lock) the window and everything
// in it is destroyed and the account-password gate takes its place; when the user is authenticated
// again a new window opens, on "All Passwords".
class MainBranchView : public QWidget {
    Q_OBJECT

public:
    MainBranchView(std::shared_ptr<User> user, MainSplitView::Environment environment, QWidget* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }
    MainSplitView* splitView() const { return m_splitView; }
    QWidget* gate() const { return m_gate; }

private:
    void follow();
    QWidget* makeGate();

    std::shared_ptr<User> m_user;
    MainSplitView::Environment m_environment;
    QStackedLayout* m_stack;
    QPointer<MainSplitView> m_splitView;
    QPointer<QWidget> m_gate;
};

} // namespace quillmar
