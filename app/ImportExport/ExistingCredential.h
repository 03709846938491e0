#pragma once

#include <memory>

#include <QString>
#include <QStringList>

namespace quillmar {

class VaultObject;

// What sorting an import needs of one vault item, copied on the main thread so that the sorting can
// run on a worker thread without touching the item.
struct ExistingCredential {
    QString username;
    QString password;
    // Each web usage's address, then its address to open, in usage order.
    QStringList addresses;
    bool hasOTPAuth = false;
    // Only carried through the sorting; never read off the main thread.
    std::shared_ptr<VaultObject> item;

    // Main thread only.
    static ExistingCredential of(const std::shared_ptr<VaultObject>& item);
};

} // namespace quillmar
