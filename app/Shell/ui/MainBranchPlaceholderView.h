#pragma once

#include <memory>

#include <QWidget>

namespace quillmar {

class User;

// Stands in for the active user's password window (behind its account-password gate) until it is
// built: names the account it belongs to.
class MainBranchPlaceholderView : public QWidget {
    Q_OBJECT

public:
    explicit MainBranchPlaceholderView(const std::shared_ptr<User>& user, QWidget* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }

private:
    std::shared_ptr<User> m_user;
};

} // namespace quillmar
