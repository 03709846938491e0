#include "app/MainWindow/ui/PendingScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

PendingScreen::PendingScreen(const QString& screenName, const QString& detail, QWidget* parent)
    : QWidget(parent)
    , m_screenName(screenName)
{
    setObjectName(screenName);
    setAccessibleName(screenName);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* name = new QLabel(screenName, this);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    // The detail may carry an item's title or an e-mail address: outside text, never markup.
    auto* about = new QLabel(detail, this);
    about->setTextFormat(Qt::PlainText);
    about->setObjectName(QStringLiteral("pendingDetail"));
    about->setAlignment(Qt::AlignCenter);
    about->setWordWrap(true);
    layout->addWidget(about);
    layout->addStretch();
}

PendingScreen* PendingScreen::lockTab(const std::shared_ptr<User>& user)
{
    return new PendingScreen(QStringLiteral("lockTabView"), tr("Locks of %1").arg(user->email()));
}

PendingScreen* PendingScreen::keyTab(const std::shared_ptr<User>& user)
{
    return new PendingScreen(QStringLiteral("keyTabView"), tr("Keys of %1").arg(user->email()));
}

PendingScreen* PendingScreen::itemDetail(const std::shared_ptr<VaultObject>& object, const std::shared_ptr<User>& user,
    std::function<void()> passwordDeleted)
{
    Q_UNUSED(user)
    Q_UNUSED(passwordDeleted)
    return new PendingScreen(QStringLiteral("passwordDetailView"), object->title());
}

} // namespace quillmar
