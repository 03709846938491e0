#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/Account/LoginResponse.h"
#include "core/DesignKit/ButtonRole.h"

class QPushButton;

namespace quillmar {

class ConfirmPasswordViewModel;
class LoadingButton;
class NetworkingClient;
class VaultPasswordView;

// Asks the signed-in user for the account password, checks it by logging in with the account's
// address, and hands the login's answer to the presenter's action (no answer when the service does
// not know the address). A wrong password shows the field's error line; any other failure, and a
// failing action, is an error banner. From a submission until its action has returned the button
// shows progress, "Cancel" is off, Esc and closing are refused and a further submission is ignored.
// The screen never closes itself; the typed password is dropped when it is hidden.
class ConfirmPasswordView : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<>(std::optional<LoginResponse>)>;

    struct Texts {
        QString title;
        std::optional<QString> headline;
        std::optional<QString> subheadline;
        QString buttonLabel;
        ButtonRole buttonRole = ButtonRole::none;
    };

    ConfirmPasswordView(const Texts& texts, const QString& email, bool showToolbar, Action action,
        std::shared_ptr<NetworkingClient> client, QWidget* parent = nullptr);
    ~ConfirmPasswordView() override;

    bool isLoading() const { return m_isLoading; }
    ConfirmPasswordViewModel& model() const { return *m_model; }

    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> run();
    void setLoading(bool loading);
    void refreshButton();

    Action m_action;
    ConfirmPasswordViewModel* m_model;
    VaultPasswordView* m_passwordView;
    LoadingButton* m_button;
    QPushButton* m_cancel = nullptr;
    QPointer<QWidget> m_filteredWindow;
    bool m_isLoading = false;
};

} // namespace quillmar
