#include "app/ImportExport/ImportPasswordViewModel.h"

#include <chrono>

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include "app/ImportExport/CSVImporter.h"
#include "app/ImportExport/DashlaneJSONImporter.h"
#include "app/ImportExport/FileChooser.h"
#include "app/ImportExport/PasswordImporter.h"
#include "app/ImportExport/QuillmarJSONImporter.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/CustomErrorTitleConvertible.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/ListChunks.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"

namespace quillmar {

namespace {

// A worker thread's result or its failure: QtConcurrent passes on only exceptions of its own kind.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
};

template <typename T, typename Work> QCoro::Task<T> onWorker(Work work)
{
    QFuture<Outcome<T>> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome<T> outcome;
        try {
            outcome.value = work();
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome<T> outcome = co_await future;
    if (outcome.failure) {
        std::rethrow_exception(outcome.failure);
    }
    T value = std::move(*outcome.value);
    co_return value;
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw quillmar::Error(file.errorString());
    }
    return file.readAll();
}

} // namespace

ImportPasswordViewModel::ImportPasswordViewModel(std::shared_ptr<User> user, Services services)
    : m_user(std::move(user))
    , m_services(std::move(services))
{
    if (!m_services.clock) {
        m_services.clock = &Clock::system();
    }
}

ImportPasswordViewModel::~ImportPasswordViewModel() = default;

QList<ImportPasswordViewModel::PasswordFileType> ImportPasswordViewModel::allFileTypes()
{
    return { PasswordFileType::csv, PasswordFileType::quillmarJSON, PasswordFileType::dashlineJSON };
}

QString ImportPasswordViewModel::rawValue(PasswordFileType type)
{
    switch (type) {
    case PasswordFileType::csv:
        return u"CSV file"_qs;
    case PasswordFileType::quillmarJSON:
        return u"Quillmar (JSON)"_qs;
    case PasswordFileType::dashlineJSON:
        return u"Dashline (JSON)"_qs;
    }
    return {};
}

std::optional<ImportPasswordViewModel::PasswordFileType> ImportPasswordViewModel::fromRawValue(const QString& text)
{
    for (const PasswordFileType type : allFileTypes()) {
        if (rawValue(type) == text) {
            return type;
        }
    }
    return std::nullopt;
}

std::unique_ptr<PasswordImporter> ImportPasswordViewModel::makeImporter(
    PasswordFileType type, const QByteArray& data, const QDateTime& now)
{
    switch (type) {
    case PasswordFileType::csv:
        return std::make_unique<CSVImporter>(data, now);
    case PasswordFileType::quillmarJSON:
        return std::make_unique<QuillmarJSONImporter>(data);
    case PasswordFileType::dashlineJSON:
        return std::make_unique<DashlaneJSONImporter>(data);
    }
    return nullptr;
}

void ImportPasswordViewModel::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void ImportPasswordViewModel::chooseFile(PasswordFileType type)
{
    runDetached(choose(type), QMLogger::importer(), u"Choosing a password file"_qs);
}

QCoro::Task<> ImportPasswordViewModel::choose(PasswordFileType type)
{
    const auto self = shared_from_this();
    std::optional<QString> path;
    try {
        const DocumentType kind = type == PasswordFileType::csv ? DocumentType::commaSeparatedText : DocumentType::json;
        auto choice = m_services.chooser->openFile(
            type == PasswordFileType::csv ? u"Select CSV File"_qs : u"Select JSON File"_qs, kind);
        path = co_await choice;
    } catch (const std::exception& error) {
        setState(Error { errorMessage(std::current_exception()) });
        co_return;
    }
    if (path) {
        startImport(*path, type);
    }
}

void ImportPasswordViewModel::startImport(const QString& path, PasswordFileType type)
{
    m_sent = 0;
    m_toSend = 0;
    setState(Importing {});
    auto run = [](std::shared_ptr<ImportPasswordViewModel> self, QString file, PasswordFileType kind) -> QCoro::Task<> {
        try {
            auto import = self->runImport(file, kind);
            co_await import;
        } catch (const std::exception& error) {
            QMLogger::importer().error(u"Import failed: %{public}s", { error });
            self->setState(Error { errorMessage(std::current_exception()) });
        }
    };
    runDetached(run(shared_from_this(), path, type), QMLogger::importer(), u"Importing passwords"_qs);
}

QCoro::Task<> ImportPasswordViewModel::runImport(QString path, PasswordFileType type)
{
    const auto self = shared_from_this();
    const QDateTime now = m_services.clock->now();
    auto read = onWorker<QList<ImportedPassword>>(
        [path, type, now] { return makeImporter(type, readWholeFile(path), now)->importPasswords(); });
    QList<ImportedPassword> entries = co_await read;

    auto manager = std::dynamic_pointer_cast<VaultSessionManager>(m_user->sessionManager());
    if (!manager) {
        throw VaultSessionManagerError(VaultSessionManagerErrorCode::needLogin);
    }
    auto loading = existingItems(*manager);
    const QList<std::shared_ptr<VaultObject>> items = co_await loading;
    QList<ExistingCredential> existing;
    existing.reserve(items.size());
    for (const auto& item : items) {
        existing.append(ExistingCredential::of(item));
    }
    auto sorting = onWorker<ImportedPasswordInfo>([existing = std::move(existing), entries = std::move(entries)] {
        return PasswordImporter::passwordInfo(existing, entries);
    });
    const ImportedPasswordInfo info = co_await sorting;

    m_toSend = info.newPasswords.size() + info.updatedPasswords.size();
    Q_EMIT progressChanged();
    auto converting = convert(info.newPasswords);
    QList<std::shared_ptr<VaultObject>> created = co_await converting;
    auto creating = create(*manager, std::move(created));
    co_await creating;
    auto updating = update(*manager, info);
    co_await updating;

    if (!info.newPasswords.isEmpty() || !info.updatedPasswords.isEmpty()) {
        // The summary does not wait for the reload, and a failed reload only leaves the old items.
        auto reload = [](std::shared_ptr<VaultSessionManager> vault) -> QCoro::Task<> {
            auto reloading = vault->reloadAllVaultObject();
            co_await reloading;
        };
        runDetached(reload(manager), QMLogger::importer(), u"Reloading the vault after an import"_qs);
    }
    setState(Imported { info, path });
}

QCoro::Task<QList<std::shared_ptr<VaultObject>>> ImportPasswordViewModel::existingItems(VaultSessionManager& manager)
{
    // Without loaded items every entry would count as new and be created a second time.
    if (const auto store = manager.vaultObjectStore()) {
        co_return store->cachedObjects();
    }
    auto loading = manager.getAllVaultObjects();
    co_return co_await loading;
}

QCoro::Task<QList<std::shared_ptr<VaultObject>>> ImportPasswordViewModel::convert(QList<ImportedPassword> entries)
{
    const auto self = shared_from_this();
    const QDateTime now = m_services.clock->now();
    QList<std::shared_ptr<VaultObject>> items;
    items.reserve(entries.size());
    for (const QList<ImportedPassword>& slice : chunked(entries, ChunkSize)) {
        for (const ImportedPassword& entry : slice) {
            items.append(PasswordImporter::makeVaultObject(*m_user, entry, now));
        }
        // Lets the window draw between slices of a large file.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await pause;
    }
    co_return items;
}

QCoro::Task<> ImportPasswordViewModel::create(VaultSessionManager& manager, QList<std::shared_ptr<VaultObject>> items)
{
    const auto self = shared_from_this();
    for (const auto& chunk : chunked(items, ChunkSize)) {
        QMLogger::importer().info(u"Creating %ld passwords", { chunk.size() });
        auto request = manager.createVaultObjects(chunk, false);
        co_await request;
        addSent(chunk.size());
    }
}

QCoro::Task<> ImportPasswordViewModel::update(VaultSessionManager& manager, const ImportedPasswordInfo& info)
{
    const auto self = shared_from_this();
    // The items are the store's own: the set-up is added in memory, and taken off again from every
    // item whose request did not go through, so that memory does not claim what the vault lacks.
    struct Change {
        std::shared_ptr<VaultObject> item;
        QList<VaultUsage> before;
    };
    QList<Change> changes;
    QList<std::shared_ptr<VaultObject>> items;
    for (const auto& [entry, credential] : info.updatedPasswords) {
        QList<VaultUsage> usages = credential.item->usages();
        changes.append({ credential.item, usages });
        usages.append(CredOTPAuth::withURI(*entry.OTPAuth));
        credential.item->setUsages(usages);
        items.append(credential.item);
    }
    qsizetype saved = 0;
    try {
        for (const auto& chunk : chunked(items, ChunkSize)) {
            QMLogger::importer().info(u"Updating %ld passwords", { chunk.size() });
            auto request = manager.updateVaultObjects(chunk);
            co_await request;
            saved += chunk.size();
            addSent(chunk.size());
        }
    } catch (...) {
        for (qsizetype i = saved; i < changes.size(); ++i) {
            changes[i].item->setUsages(changes[i].before);
        }
        throw;
    }
}

void ImportPasswordViewModel::addSent(qsizetype count)
{
    m_sent += count;
    Q_EMIT progressChanged();
}

void ImportPasswordViewModel::finish(bool deletePasswordFile)
{
    const auto* imported = std::get_if<Imported>(&m_state);
    if (!deletePasswordFile || !imported || !std::holds_alternative<ImportedPasswordInfo>(imported->info)) {
        return;
    }
    QFile file(imported->path);
    if (!file.remove()) {
        QMLogger::importer().error(u"Could not delete the imported file: %{public}s", { file.errorString() });
    }
}

} // namespace quillmar
