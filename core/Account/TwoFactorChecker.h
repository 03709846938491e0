#pragma once

#include <functional>
#include <memory>

#include <QObject>

namespace quillmar {

namespace platform {
class SettingsStore;
} // namespace platform

class BiometricAuthProtocol;
class TwoFactorProtectedItem;
class User;

// Decides, for one item at a time, what the owner must pass before a protected item is revealed: the
// biometric check when biometric unlock is on, else (or when that check does not pass) the PIN entry,
// which the screens show while `checkingTwoFactor` is true. Holds at most one waiting action; a new
// check replaces it. Used on the main thread.
class TwoFactorChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool checkingTwoFactor READ checkingTwoFactor WRITE setCheckingTwoFactor NOTIFY checkingTwoFactorChanged)

public:
    // A new biometric check object for each check.
    using BiometricFactory = std::function<std::shared_ptr<BiometricAuthProtocol>()>;

    TwoFactorChecker(std::shared_ptr<User> user, std::shared_ptr<platform::SettingsStore> settings,
        BiometricFactory makeBiometric, QObject* parent = nullptr);
    ~TwoFactorChecker() override;

    const std::shared_ptr<User>& user() const { return m_user; }

    bool checkingTwoFactor() const { return m_checkingTwoFactor; }
    // The screens set it back to false when they close the PIN entry.
    void setCheckingTwoFactor(bool checking);

    // Runs `callback` once the owner has passed the check the item asks for; at once for an item
    // without two-factor protection.
    void checkTwoFactorPin(const TwoFactorProtectedItem& item, std::function<void()> callback);
    // The PIN was confirmed: runs the waiting action, if any, and forgets it.
    void twoFactorConfirmed();

Q_SIGNALS:
    void checkingTwoFactorChanged(bool checking);

private:
    void requestPin(std::function<void()> callback);

    std::shared_ptr<User> m_user;
    std::shared_ptr<platform::SettingsStore> m_settings;
    BiometricFactory m_makeBiometric;
    bool m_checkingTwoFactor = false;
    std::function<void()> m_twoFactorCallback;
};

} // namespace quillmar
