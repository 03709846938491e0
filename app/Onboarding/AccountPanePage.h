#pragma once

#include <memory>

#include <QMetaType>

namespace quillmar {

class User;

// The path value of one account's pane on the onboarding's navigation stack. The account list pushes
// it; whoever hosts the pane registers its page.
struct AccountPanePage {
    std::shared_ptr<User> user;

    friend bool operator==(const AccountPanePage& a, const AccountPanePage& b) { return a.user == b.user; }
};

} // namespace quillmar

Q_DECLARE_METATYPE(quillmar::AccountPanePage)
