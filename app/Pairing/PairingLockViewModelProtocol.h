#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "app/KeyAuth/BluetoothAuthStateChecker.h"
#include "base/Error.h"

namespace quillmar {

class User;

// The model of the screen that pairs this computer as a lock of the user's phone key: it runs the
// pairing, reports how far it got and yields the signed-in user.
class PairingLockViewModelProtocol : public BluetoothAuthStateChecker {
    Q_OBJECT

public:
    // How far the pairing is: a fraction while it runs, then the wait for the phone, then the vault key.
    struct Progress {
        enum class Kind { progress, waiting, finishing };
        Kind kind = Kind::progress;
        float value = 0;

        friend bool operator==(const Progress& a, const Progress& b) = default;
    };

    // The failures the lock screen treats apart from the rest.
    class PairingError : public Error {
    public:
        enum class Code {
            // The pairing was called off (the screen left): nothing to report.
            userCancelled,
        };

        explicit PairingError(Code code);
        Code code() const { return m_code; }

    private:
        Code m_code;
    };

    using BluetoothAuthStateChecker::BluetoothAuthStateChecker;

    virtual Progress progress() const = 0;
    // The signed-in user the pairing ends with.
    virtual QCoro::Task<std::shared_ptr<User>> pairRemoteLock() = 0;
    virtual void stopPairing() = 0;

Q_SIGNALS:
    void progressChanged();
};

} // namespace quillmar
