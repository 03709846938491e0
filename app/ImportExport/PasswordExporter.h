#pragma once

#include <memory>

#include <QList>

#include <qcoro/qcorotask.h>

#include "app/ImportExport/ExportingDocument.h"

namespace quillmar {

class NetworkingClient;
class User;
class VaultObject;

// Turns a user's vault into the content of one file: CSV of the decrypted web logins, or JSON of the
// records exactly as the web service keeps them (still encrypted). Touches no file and asks for no
// password; the caller has checked the account password. Main thread.
class PasswordExporter {
public:
    enum class FileType { json, csv };

    explicit PasswordExporter(std::shared_ptr<NetworkingClient> networkClient);

    // CSV waits for a load or bulk write of the items that runs now, and throws `failedToLoadVaultObjects`
    // when that load fails;
    // it throws PasswordExporterError `failedToGetVaultObjects` when the items are not loaded and none
    // is loading, and `noPasswordToExport` when no item has a web usage. JSON throws what the vault
    // session or the request throws.
    QCoro::Task<ExportingDocument> exportPasswords(std::shared_ptr<User> user, FileType fileType);
    // Whether an export of `fileType` would wait for the user's items to load now.
    static bool waitsForItems(User& user, FileType fileType);

    // The CSV of `items` in their order, one row per web usage.
    static ExportingDocument csvDocument(const QList<std::shared_ptr<VaultObject>>& items);

private:
    QCoro::Task<ExportingDocument> jsonDocument(std::shared_ptr<User> user);

    std::shared_ptr<NetworkingClient> m_networkClient;
};

} // namespace quillmar
