#pragma once

#include <optional>

#include "platform/LoginItem/LoginItem.h"

namespace quillmar::platform {

// A login item kept in memory; tests script a failure and count the attempts.
class MemoryLoginItem : public LoginItem {
public:
    LoginItemStatus status() const override { return m_status; }
    void registerItem() override
    {
        ++registerAttempts;
        throwIfScripted();
        m_status = LoginItemStatus::enabled;
    }
    void unregisterItem() override
    {
        ++unregisterAttempts;
        throwIfScripted();
        m_status = LoginItemStatus::notRegistered;
    }

    void openSystemSettings() override { ++settingsOpened; }

    // Scripting: the status the next reads give.
    void setStatus(LoginItemStatus status) { m_status = status; }
    // Scripting: the next change throws `LoginItemError` with `message`.
    void failNext(QString message) { m_failure = std::move(message); }

    int registerAttempts = 0;
    int unregisterAttempts = 0;
    int settingsOpened = 0;

private:
    void throwIfScripted()
    {
        if (m_failure) {
            const QString message = *std::exchange(m_failure, std::nullopt);
            throw LoginItemError(message);
        }
    }

    LoginItemStatus m_status = LoginItemStatus::notRegistered;
    std::optional<QString> m_failure;
};

} // namespace quillmar::platform
