#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"

namespace quillmar {

class AppManager;
class ConfirmPasswordView;
class DeleteLockableViewModel;
class Lockable;
class User;

// The sheet that removes a key or a lock after the account password is typed again: the web service
// is told first (unless it no longer knows the account), then the device managers and the user let it
// go, `lockableDeleted` runs and the sheet asks to close. A refusal is an error banner and the sheet
// stays.
class DeleteLockableView : public QWidget {
    Q_OBJECT

public:
    enum class Kind { lock, key };

    DeleteLockableView(Kind kind, std::shared_ptr<User> user, std::shared_ptr<Lockable> lockable,
        std::function<void()> lockableDeleted, AppManager& appManager, const KeysScreensServices& services,
        QWidget* parent = nullptr);

    // "Lock" and "Key".
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString& raw);

    ConfirmPasswordView* confirmation() const { return m_confirmation; }
    DeleteLockableViewModel* viewModel() const { return m_viewModel; }

Q_SIGNALS:
    // The deletion is done: the presenter closes the sheet.
    void dismissRequested();

private:
    DeleteLockableViewModel* m_viewModel;
    ConfirmPasswordView* m_confirmation;
};

} // namespace quillmar
