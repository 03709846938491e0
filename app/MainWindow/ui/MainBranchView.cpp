#include "app/MainWindow/ui/MainBranchView.h"

#include <QStackedLayout>

#include "core/Account/User.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"

namespace quillmar {

namespace {

// The gate's action: a confirmed password opens the vault of this user (and no other account's).
QCoro::Task<> confirmBranchPassword(std::weak_ptr<User> weakUser, std::optional<LoginResponse> login)
{
    const std::shared_ptr<User> user = weakUser.lock();
    if (user && login && login->userId == user->id()) {
        user->passwordConfirmed();
    }
    co_return;
}

} // namespace

MainBranchView::MainBranchView(std::shared_ptr<User> user, MainSplitView::Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("mainBranch"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    connect(m_user.get(), &User::authenticationStateChanged, this, &MainBranchView::follow);
    follow();
}

void MainBranchView::follow()
{
    if (m_user->authenticated()) {
        if (m_gate) {
            m_gate->hide();
            m_gate->deleteLater();
        }
        if (!m_splitView) {
            m_splitView = new MainSplitView(m_user, m_environment, this);
            m_stack->addWidget(m_splitView);
            m_stack->setCurrentWidget(m_splitView);
        }
        return;
    }
    if (m_splitView) {
        // Destroyed at once, not later: nothing of the vault stays behind the gate.
        m_splitView->detachFromWindow();
        delete m_splitView.data();
    }
    if (!m_gate) {
        m_gate = makeGate();
        m_stack->addWidget(m_gate);
    }
    m_stack->setCurrentWidget(m_gate);
}

QWidget* MainBranchView::makeGate()
{
    const ConfirmPasswordView::Texts texts { QStringLiteral("Unlock Quillmar"), QStringLiteral("Quillmar is locked"),
        QStringLiteral("Enter your Quillmar vault password to continue"), QStringLiteral("Unlock"), ButtonRole::none };
    const std::weak_ptr<User> weakUser = m_user;
    auto* gate = new ConfirmPasswordView(
        texts, m_user->email(), false,
        [weakUser](std::optional<LoginResponse> login) { return confirmBranchPassword(weakUser, std::move(login)); },
        m_environment.networkClient);
    gate->setObjectName(QStringLiteral("passwordGate"));
    return gate;
}

} // namespace quillmar
