#include "app/MainWindow/ui/MainBranchView.h"

#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/PasswordEditing/ui/PasswordProtectedView.h"
#include "core/PasswordEditing/ui/PasswordProtectedViewModifier.h"

namespace quillmar {

MainBranchView::MainBranchView(std::shared_ptr<User> user, MainSplitView::Environment environment,
    PasswordProtectedViewModel::Dependencies gate, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("mainBranch"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A new window each time the gate opens: a new list model, so it opens on "All Passwords".
    m_protection = new PasswordProtectedViewModifier(
        m_user, std::move(gate), [this] { return new MainSplitView(m_user, m_environment); }, m_environment.center,
        this);
    layout->addWidget(m_protection);
}

MainSplitView* MainBranchView::splitView() const
{
    return qobject_cast<MainSplitView*>(m_protection->content());
}

PasswordProtectedView* MainBranchView::gate() const
{
    return m_protection->gate();
}

} // namespace quillmar
