#include "app/ImportExport/PasswordExporter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "app/ImportExport/ExportedCSVPassword.h"
#include "app/ImportExport/PasswordExporterError.h"
#include "core/Account/User.h"
#include "core/Foundation/CustomErrorTitleConvertible.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultWeb/VaultWebClient.h"

namespace quillmar {

namespace {

std::shared_ptr<VaultSessionManager> managerOf(User& user)
{
    auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user.sessionManager());
    if (!manager) {
        throw PasswordExporterError::failedToGetVaultObjects();
    }
    return manager;
}

} // namespace

bool PasswordExporter::waitsForItems(User& user, FileType fileType)
{
    if (fileType != FileType::csv) {
        return false;
    }
    const auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user.sessionManager());
    return manager && manager->loadsVaultObjects();
}

PasswordExporter::PasswordExporter(std::shared_ptr<NetworkingClient> networkClient)
    : m_networkClient(std::move(networkClient))
{
}

QCoro::Task<ExportingDocument> PasswordExporter::exportPasswords(std::shared_ptr<User> user, FileType fileType)
{
    if (fileType == FileType::json) {
        auto json = jsonDocument(user);
        co_return co_await json;
    }
    // Right after an import the items are being read again: the file waits for them, so that it holds
    // what was just imported.
    auto settling = managerOf(*user)->settledVaultObjectStore();
    std::shared_ptr<VaultObjectStore> store;
    try {
        store = co_await settling;
    } catch (...) {
        // The items from before the import would make a file that lacks what was imported.
        throw PasswordExporterError::failedToLoadVaultObjects(errorMessage(std::current_exception()));
    }
    if (!store) {
        throw PasswordExporterError::failedToGetVaultObjects();
    }
    co_return csvDocument(store->cachedObjects());
}

ExportingDocument PasswordExporter::csvDocument(const QList<std::shared_ptr<VaultObject>>& items)
{
    QList<QStringList> rows;
    rows.reserve(items.size());
    for (const auto& item : items) {
        for (const CredWeb& web : item->allCredWebs()) {
            rows.append(ExportedCSVPassword::of(*item, web).csvFields());
        }
    }
    if (rows.isEmpty()) {
        throw PasswordExporterError::noPasswordToExport();
    }
    return ExportingDocument(
        ExportingDocument::Csv { ExportedCSVPassword::serialize(ExportedCSVPassword::csvHeader(), rows) });
}

QCoro::Task<ExportingDocument> PasswordExporter::jsonDocument(std::shared_ptr<User> user)
{
    const auto manager = managerOf(*user);
    auto web = std::make_shared<VaultWebClient>(m_networkClient);
    const UserId userId = user->id();
    auto request = manager->makeRequestReturning<GetVaultResponse>(
        [web, userId](VaultSessionId sessionId) { return web->getAllVaultObjects(userId, sessionId); });
    const GetVaultResponse response = co_await request;
    QJsonArray records;
    for (const RawVaultObject& record : response.vaultData) {
        records.append(record.toJson());
    }
    co_return ExportingDocument(ExportingDocument::Json { QJsonDocument(records).toJson(QJsonDocument::Compact) });
}

} // namespace quillmar
