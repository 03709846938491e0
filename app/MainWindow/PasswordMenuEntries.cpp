#include "app/MainWindow/PasswordMenuEntries.h"

#include "app/MainWindow/PasswordCommandKeys.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

QList<PasswordMenuEntries::Entry> PasswordMenuEntries::entries(bool hasAnyUser, const VaultObject* focused)
{
    namespace names = PasswordCommandNotifications;
    const bool hasItem = focused != nullptr;
    const bool isShared = hasItem && focused->isShared();
    // Editing and sharing follow the item's rights, as the toolbar's do: the edit sheet would
    // otherwise show a password the holder may not view.
    const bool canEdit = hasItem && focused->canEdit();
    const bool canShare = hasItem && focused->canShare();
    return {
        { names::searchPassword.toString(), QStringLiteral("Search"), QKeySequence(Qt::CTRL | Qt::Key_F), hasAnyUser,
            1 },
        { names::toggleFavorite.toString(), QStringLiteral("Toggle Favorite"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), hasItem, 2 },
        { names::editPassword.toString(), QStringLiteral("Edit Password"), QKeySequence(Qt::CTRL | Qt::Key_E), canEdit,
            2 },
        { names::deletePassword.toString(),
            isShared ? QStringLiteral("Remove Share") : QStringLiteral("Delete Password"),
            QKeySequence(Qt::CTRL | Qt::Key_Backspace), hasItem, 2, QKeySequence(Qt::Key_Delete) },
        { names::sharePassword.toString(), QStringLiteral("Share Password..."), QKeySequence(Qt::CTRL | Qt::Key_S),
            canShare, 3 },
    };
}

} // namespace quillmar
