#pragma once

#include <memory>

#include <QList>

#include <qcoro/qcorotask.h>

namespace quillmar {

class VaultObject;
class VaultObjectStore;

// What an item list needs of its user's vault session: the items it holds now, a fetch and a full
// reload. Both loads throw `VaultSessionManagerError` when the vault needs a login or has no key.
class PasswordListSource {
public:
    using Objects = QList<std::shared_ptr<VaultObject>>;

    virtual ~PasswordListSource() = default;

    // None until the session has loaded the items.
    virtual std::shared_ptr<VaultObjectStore> vaultObjectStore() = 0;
    virtual QCoro::Task<Objects> getAllVaultObjects() = 0;
    virtual QCoro::Task<Objects> reloadAllVaultObject() = 0;
};

} // namespace quillmar
