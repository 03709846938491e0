#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QDebug>
#include <QMetaType>
#include <QObject>
#include <QVariantList>

#include "app/Shell/OnboardingType.h"
#include "core/Account/LoginResponse.h"
#include "core/Analytics/TrackingEvents.h"
#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/LowercaseUUID.h"

namespace quillmar {

class AppTracking;
class DiscoveredDevice;
class Key;
class User;

// The onboarding stack's model: the pushed screens (the root screen for the onboarding type is not
// on the path), which onboarding runs and whether "Close" is disabled. Every screen moves the flow
// forward through `push`, which reports the new screen's page view after the append. Main thread only.
class OnboardingNavigationViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList path READ path NOTIFY pathChanged)
    Q_PROPERTY(bool closeButtonDisabled READ closeButtonDisabled CONSTANT)

public:
    // A screen that can be pushed, with the data it needs. The alternatives are in declaration
    // order; that order is also the first thing a hash combines, so it must not change.
    class Destination {
    public:
        struct Password {
            QString email;
        };
        struct ConfirmEmail {
            QString email;
            QString password;
        };
        struct RegisterUser {
            QString email;
        };
        struct ChooseKeyType {
            LoginResponse login;
        };
        struct AddAccount { };
        struct DownloadLockApp {
            LoginResponse login;
        };
        struct ConfirmRecoveryCode {
            LoginResponse login;
            PEM::PublicKey publicKey;
        };
        struct PairingWithLock {
            LoginResponse login;
            LockId lockId;
        };
        struct FobInstruction {
            LoginResponse login;
        };
        struct KeySearching {
            LoginResponse login;
            bool isQuillmarGo = false;
        };
        struct PairingWithFob {
            LoginResponse login;
            std::shared_ptr<DiscoveredDevice> device;
        };
        struct ConfirmRecoveryCodeWithKey {
            std::shared_ptr<Key> key;
            LoginResponse login;
            std::shared_ptr<User> user;
            PEM::PublicKey publicKey;
            bool isFirstTime = false;
        };

        using Payload = std::variant<Password, ConfirmEmail, RegisterUser, ChooseKeyType, AddAccount, DownloadLockApp,
            ConfirmRecoveryCode, PairingWithLock, FobInstruction, KeySearching, PairingWithFob,
            ConfirmRecoveryCodeWithKey>;

        Destination() = default;
        template <typename P>
        requires std::is_constructible_v<Payload, P> Destination(P payload) // NOLINT: a payload is a destination
            : m_payload(std::move(payload))
        {
        }

        const Payload& payload() const { return m_payload; }
        template <typename P> const P* as() const { return std::get_if<P>(&m_payload); }
        // The alternative's position in declaration order.
        size_t index() const { return m_payload.index(); }
        // The case's name as declared ("confirmEmail").
        QString caseName() const;

        // What a push of this destination reports; nothing for `password`.
        std::optional<PageEvent> pageEvent() const;
        void logPageView(AppTracking& tracker) const;

        friend bool operator==(const Destination& a, const Destination& b);

    private:
        Payload m_payload;
    };

    OnboardingNavigationViewModel(
        OnboardingType onboardingType, std::shared_ptr<AppTracking> tracker, QObject* parent = nullptr);
    ~OnboardingNavigationViewModel() override;

    const QVariantList& path() const { return m_path; }
    const OnboardingType& onboardingType() const { return m_onboardingType; }
    // Nothing in the flow disables "Close"; the flag exists for the container to read.
    bool closeButtonDisabled() const { return false; }

    // Appends, then reports the destination's page view.
    void push(const Destination& destination);
    // A value of another registered type (the key-scanning screen pushes the device it found);
    // reports nothing.
    void pushValue(const QVariant& value);
    void showConfirmRecoveryCodeWithKey(std::shared_ptr<Key> key, const LoginResponse& login,
        std::shared_ptr<User> user, const PEM::PublicKey& publicKey, bool isFirstTime);
    // Back to the root screen of the same onboarding type.
    void resetPath();
    // Removes the last two entries, only when more than two are on the path.
    void popTwo();
    // The stack's own back button removed the top entry.
    void popLast();

Q_SIGNALS:
    void pathChanged();

private:
    OnboardingType m_onboardingType;
    std::shared_ptr<AppTracking> m_tracker;
    QVariantList m_path;
};

size_t qHash(const OnboardingNavigationViewModel::Destination& destination, size_t seed = 0) noexcept;
// The case and the address at most: never a password, a key or a code.
QDebug operator<<(QDebug debug, const OnboardingNavigationViewModel::Destination& destination);

} // namespace quillmar

Q_DECLARE_METATYPE(quillmar::OnboardingNavigationViewModel::Destination)
