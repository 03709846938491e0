#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "core/Account/LoginResponse.h"
#include "core/VaultSessions/DecryptedVaultKey.h"

class QPushButton;

namespace quillmar {

class EnterRecoveryCodeForFirstTimePairViewModel;
class RecoveryCodeField;
class RecoveryWebClient;

namespace platform {
class UrlOpener;
}

// "Enter Recovery Code", the sheet a key's first pairing raises when this computer cannot reach the
// vault: the account's recovery code opens the vault key, which goes to `callback`. The sheet does not
// close itself on success; the pairing screen closes it. "Close" ends it without the callback.
class EnterRecoveryCodeForFirstTimePairView : public QWidget {
    Q_OBJECT

public:
    using Callback = std::function<void(std::optional<DecryptedVaultKey>)>;

    EnterRecoveryCodeForFirstTimePairView(LoginResponse login, std::shared_ptr<RecoveryWebClient> recoveryWeb,
        std::shared_ptr<platform::UrlOpener> urlOpener, Callback callback, QWidget* parent = nullptr);

    EnterRecoveryCodeForFirstTimePairViewModel* viewModel() const { return m_viewModel; }
    RecoveryCodeField* field() const { return m_field; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* whyButton() const { return m_why; }

private:
    void confirm();
    void followState();
    void dismiss();

    EnterRecoveryCodeForFirstTimePairViewModel* m_viewModel;
    std::shared_ptr<platform::UrlOpener> m_urlOpener;
    Callback m_callback;
    RecoveryCodeField* m_field;
    QPushButton* m_close;
    QPushButton* m_why;
};

} // namespace quillmar
