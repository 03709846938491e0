#pragma once

#include <QString>

namespace quillmar {

// Which flow the onboarding opens: adding a lock or a key to the account with `email`, signing in,
// or managing the accounts.
struct OnboardingType {
    enum class Kind { addLock, addKey, login, manageAccounts };

    Kind kind = Kind::login;
    // The account's e-mail address for `addLock` and `addKey`; empty otherwise.
    QString email;

    static OnboardingType addLock(QString email) { return { Kind::addLock, std::move(email) }; }
    static OnboardingType addKey(QString email) { return { Kind::addKey, std::move(email) }; }
    static OnboardingType login() { return { Kind::login, {} }; }
    static OnboardingType manageAccounts() { return { Kind::manageAccounts, {} }; }

    friend bool operator==(const OnboardingType&, const OnboardingType&) = default;
};

} // namespace quillmar
