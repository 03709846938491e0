#pragma once

#include <functional>
#include <memory>

#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/Account/LoginResponse.h"

namespace quillmar {

class BackgroundView;
class NetworkingClient;
class PasswordListViewModel;

// Stands in for the password list while there is nothing to list: a spinner while loading, the
// empty-vault offer to add a password, the failed load with "Retry" (a forced reload), and when the
// vault needs the account password again, the password prompt in the main application or a pointer
// to the main application elsewhere. Each showing starts a plain load of the list.
class LoadingPasswordView : public QWidget {
    Q_OBJECT

public:
    using AddingPassword = std::function<void()>;
    // Runs after the user re-entered the account password; what it throws goes to the prompt.
    using ConfirmPassword = std::function<QCoro::Task<>(LoginResponse)>;
    using Opener = std::function<void(const QUrl&)>;

    enum class Content { loading, empty, error, confirmPassword, finishSetup };

    LoadingPasswordView(PasswordListViewModel* model, AddingPassword addingPassword, ConfirmPassword confirmPassword,
        std::shared_ptr<NetworkingClient> client, Opener openURL = desktopOpener(), QWidget* parent = nullptr);

    Content content() const { return m_content; }
    QWidget* contentWidget() const { return m_contentWidget; }

    static Opener desktopOpener();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QWidget* makeContent(Content content);

    PasswordListViewModel* m_model;
    AddingPassword m_addingPassword;
    ConfirmPassword m_confirmPassword;
    std::shared_ptr<NetworkingClient> m_client;
    Opener m_openURL;
    BackgroundView* m_background = nullptr;
    QWidget* m_contentWidget = nullptr;
    Content m_content = Content::loading;
};

} // namespace quillmar
