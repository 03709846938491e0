#include "core/PasswordEditing/ConfirmPasswordViewModel.h"

#include <QPointer>

#include "core/Networking/NetworkingClient.h"

namespace quillmar {

ConfirmPasswordViewModel::ConfirmPasswordViewModel(
    QString email, std::shared_ptr<NetworkingClient> client, QObject* parent)
    : QObject(parent)
    , m_email(std::move(email))
    , m_client(std::move(client))
{
}

void ConfirmPasswordViewModel::setPassword(const QString& password)
{
    if (m_password == password) {
        return;
    }
    m_password = password;
    Q_EMIT passwordChanged(m_password);
}

QCoro::Task<ConfirmPasswordState> ConfirmPasswordViewModel::confirm()
{
    QPointer<ConfirmPasswordViewModel> self(this);
    // The client and the texts live in this frame, so the check may finish after the screen closed.
    const std::shared_ptr<NetworkingClient> client = m_client;
    const QString email = m_email;
    const QString password = m_password;
    setState(ConfirmPasswordState(ConfirmPasswordState::Loading {}));
    auto checking = ConfirmPasswordState::confirmPassword(*client, email, password);
    ConfirmPasswordState answer = co_await std::move(checking);
    if (self) {
        self->setState(answer);
    }
    co_return answer;
}

void ConfirmPasswordViewModel::setState(ConfirmPasswordState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

} // namespace quillmar
