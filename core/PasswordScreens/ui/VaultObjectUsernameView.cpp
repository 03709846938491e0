#include "core/PasswordScreens/ui/VaultObjectUsernameView.h"

#include <QLabel>

#include "core/Vault/VaultObject.h"

namespace quillmar {

VaultObjectUsernameView::VaultObjectUsernameView(
    std::shared_ptr<VaultObject> vaultObject, Pasteboard& pasteboard, QWidget* parent)
    : VaultObjectItemViewContainer(
        QStringLiteral("username"), vaultObject->username(), new QLabel(vaultObject->username()), pasteboard, parent)
    , m_vaultObject(std::move(vaultObject))
{
    content()->setObjectName(QStringLiteral("fieldValue"));
    static_cast<QLabel*>(content())->setTextFormat(Qt::PlainText);
    connect(m_vaultObject.get(), &VaultObject::usernameChanged, this, &VaultObjectUsernameView::refresh);
}

void VaultObjectUsernameView::refresh()
{
    static_cast<QLabel*>(content())->setText(m_vaultObject->username());
    setValue(m_vaultObject->username());
}

} // namespace quillmar
