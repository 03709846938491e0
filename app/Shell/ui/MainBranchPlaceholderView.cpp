#include "app/Shell/ui/MainBranchPlaceholderView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Shell/ui/LogoHeaderComponent.h"
#include "core/Account/User.h"

namespace quillmar {

MainBranchPlaceholderView::MainBranchPlaceholderView(const std::shared_ptr<User>& user, QWidget* parent)
    : QWidget(parent)
    , m_user(user)
{
    setObjectName(QStringLiteral("mainBranch"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new LogoHeaderComponent(this));
    auto* account = new QLabel(user->email(), this);
    account->setObjectName(QStringLiteral("activeAccount"));
    account->setAlignment(Qt::AlignCenter);
    layout->addWidget(account);
    auto* missing = new QLabel(tr("The password window is not available in this build yet."), this);
    missing->setAlignment(Qt::AlignCenter);
    layout->addWidget(missing);
    layout->addStretch();
}

} // namespace quillmar
