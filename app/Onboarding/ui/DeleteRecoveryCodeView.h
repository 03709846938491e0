#pragma once

#include <functional>
#include <memory>

#include <QWidget>

namespace quillmar {

class NetworkingClient;
class RecoveryWebClient;

// The deletion sheet: the password, then the code is deleted; `action` runs and the sheet closes. A
// failure stays on the sheet, shown by the confirmation.
class DeleteRecoveryCodeView : public QWidget {
    Q_OBJECT

public:
    DeleteRecoveryCodeView(const QString& email, std::shared_ptr<NetworkingClient> client,
        std::shared_ptr<RecoveryWebClient> recoveryWeb, std::function<void()> action, QWidget* parent = nullptr);

Q_SIGNALS:
    void dismissRequested();
};

} // namespace quillmar
