#include "app/Onboarding/ui/DeleteRecoveryCodeView.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/Account/RecoveryWebClient.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"

namespace quillmar {

DeleteRecoveryCodeView::DeleteRecoveryCodeView(const QString& email, std::shared_ptr<NetworkingClient> client,
    std::shared_ptr<RecoveryWebClient> recoveryWeb, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deleteRecoveryCode"));
    ConfirmPasswordView::Texts texts;
    texts.title = tr("Delete Recovery Code");
    texts.headline = tr("Are you sure you want to delete recovery code?");
    texts.buttonLabel = tr("Delete Recovery Code");
    texts.buttonRole = ButtonRole::destructive;
    setWindowTitle(texts.title);
    QPointer<DeleteRecoveryCodeView> self(this);
    auto* confirm = new ConfirmPasswordView(
        texts, email, true,
        [self, recoveryWeb, action](std::optional<LoginResponse> login) -> QCoro::Task<> {
            // An unknown address has no code to delete.
            if (login) {
                auto deleting = recoveryWeb->deleteRecoveryKey(login->loginId);
                co_await deleting;
            }
            if (action) {
                action();
            }
            if (self) {
                Q_EMIT self->dismissRequested();
            }
        },
        std::move(client));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(confirm);
}

} // namespace quillmar
