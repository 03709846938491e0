#include "app/KeysScreens/ui/DeleteLockableView.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/KeysScreens/DeleteLockableViewModel.h"
#include "app/KeysScreens/KeysScreensError.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/KeyDevices/Lockable.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"

namespace quillmar {

namespace {

// The sheet's action, with everything it needs held by its own frame: the sheet may go while the
// request runs. Failures reach the confirmation screen, which shows them.
QCoro::Task<> deleteAfterConfirmation(QPointer<DeleteLockableView> view, QPointer<DeleteLockableViewModel> model,
    std::shared_ptr<Lockable> lockable, std::shared_ptr<User> user, QPointer<AppManager> appManager,
    std::function<void()> lockableDeleted, std::optional<LoginResponse> login)
{
    // Without this computer's lock id the service cannot be told, and a key removed here only would
    // stay paired there: nothing is removed at all.
    if (!lockable->lockId()) {
        throw KeysScreensError(KeysScreensErrorCode::noLocalLockId);
    }
    if (login) {
        if (!model) {
            co_return;
        }
        auto removing = model->deleteLockable(login->loginId);
        co_await removing;
    }
    if (appManager) {
        appManager->deleteLockable(lockable, *user);
    }
    if (lockableDeleted) {
        lockableDeleted();
    }
    if (view) {
        Q_EMIT view->dismissRequested();
    }
}

} // namespace

DeleteLockableView::DeleteLockableView(Kind kind, std::shared_ptr<User> user, std::shared_ptr<Lockable> lockable,
    std::function<void()> lockableDeleted, AppManager& appManager, const KeysScreensServices& services, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(new DeleteLockableViewModel(lockable, user, services.networkClient, services.userStore, this))
{
    setObjectName(QStringLiteral("deleteLockableView"));
    const QString kindText = rawValue(kind);
    ConfirmPasswordView::Texts texts;
    texts.title = QStringLiteral("Deleting ") + kindText;
    texts.subheadline = QStringLiteral("Are you sure you want to delete \"") + lockable->name() + QStringLiteral("\"?");
    texts.buttonLabel = QStringLiteral("Delete ") + kindText;
    texts.buttonRole = ButtonRole::destructive;
    setWindowTitle(texts.title);
    const QPointer<DeleteLockableView> self(this);
    const QPointer<DeleteLockableViewModel> model(m_viewModel);
    const QPointer<AppManager> manager(&appManager);
    m_confirmation = new ConfirmPasswordView(
        texts, user->email(), true,
        [self, model, lockable, user, manager, lockableDeleted](std::optional<LoginResponse> login) {
            return deleteAfterConfirmation(self, model, lockable, user, manager, lockableDeleted, std::move(login));
        },
        services.networkClient, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_confirmation);
    setFocusProxy(m_confirmation);
}

QString DeleteLockableView::rawValue(Kind kind)
{
    return kind == Kind::lock ? QStringLiteral("Lock") : QStringLiteral("Key");
}

std::optional<DeleteLockableView::Kind> DeleteLockableView::kindFromRawValue(const QString& raw)
{
    if (raw == u"Lock") {
        return Kind::lock;
    }
    if (raw == u"Key") {
        return Kind::key;
    }
    return std::nullopt;
}

} // namespace quillmar
