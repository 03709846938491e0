#include "app/ImportExport/ImportPasswordViewModel.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QtConcurrent>

#include <qcoro/qcorotimer.h>

#include "app/ImportExport/CSVImporter.h"
#include "app/ImportExport/DashlaneJSONImporter.h"
#include "app/ImportExport/FileChooser.h"
#include "app/ImportExport/PasswordImporter.h"
#include "app/ImportExport/PasswordImporterError.h"
#include "app/ImportExport/QuillmarJSONImporter.h"
#include "base/QMLogger.h"
#include "base/WorkerPool.h"
#include "core/Account/User.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/CustomErrorTitleConvertible.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/FreeMemory.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/ListChunks.h"
#include "core/Foundation/OnWorker.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"

namespace quillmar {

namespace {

// A slice of new items ends sooner than `ChunkSize` once its entries' text comes to this many
// characters: an item holds copies of its texts, and a few long notes make a slice of many MiB.
constexpr qsizetype SliceTextLimit = 4 * 1024 * 1024;

qsizetype textLength(const ImportedPassword& entry)
{
    qsizetype length = entry.username.size() + entry.password.size() + entry.title.value_or(QString()).size()
        + entry.note.value_or(QString()).size() + entry.OTPAuth.value_or(QString()).size();
    for (const QString& address : entry.urls) {
        length += address.size();
    }
    return length;
}

// The most values (members, items and containers) read from a JSON password file: room for the
// entries of the largest file with all the members an export gives them.
constexpr qsizetype MaxJsonValues = PasswordImporter::MaxEntries * 32;

// The number of values in JSON text, counted without parsing it: the commas and the openings of
// objects and arrays outside strings, which is at least the number of values less one.
qsizetype jsonValueCount(QByteArrayView text)
{
    qsizetype count = 1;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == '{' || c == '[') {
            ++count;
        }
    }
    return count;
}

// The threads the chosen file is read on. A read from a hung network mount waits in the kernel for as
// long as the mount hangs: on threads of their own it never holds one that the program's other work
// (decoding, the item cache) needs.
QThreadPool& fileReads()
{
    static QThreadPool* const pool = makeProcessPool();
    return *pool;
}

// Opens `path` for reading when it is a regular file; anything else (a folder, a FIFO, a socket, a
// device) is refused before it is opened, since opening or reading a FIFO without a writer waits for
// ever and holds a worker thread that quitting waits for. The file is opened without waiting and
// looked at again once open, so that a file swapped for a pipe in between is refused too.
void openRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status { };
    if (::stat(name.constData(), &status) != 0) {
        throw quillmar::Error(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISREG(status.st_mode)) {
        throw PasswordImporterError::notAFile();
    }
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        throw quillmar::Error(QString::fromLocal8Bit(std::strerror(errno)));
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0
        || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        throw PasswordImporterError::notAFile();
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw quillmar::Error(file.errorString());
    }
}

// A JSON file that does not read as the chosen export: the user is told which file type was
// expected; where the reading stopped goes to the log only, since it may quote the file.
PasswordImporterError notOfType(ImportPasswordViewModel::PasswordFileType type, const DecodingError& error)
{
    QMLogger::importer().error(
        u"The file is no %{public}s export: %@", { ImportPasswordViewModel::rawValue(type), error });
    return type == ImportPasswordViewModel::PasswordFileType::quillmarJSON
        ? PasswordImporterError::notAnExport(ImportPasswordViewModel::rawValue(type), u"Quillmar"_qs)
        : PasswordImporterError::notAnExport(ImportPasswordViewModel::rawValue(type), u"Dashline"_qs);
}

// An entry as the summary lists it, by its name and username: without its secrets.
ImportedPassword shownInSummary(ImportedPassword entry)
{
    entry.password = QString();
    entry.note.reset();
    entry.OTPAuth.reset();
    return entry;
}

QList<ImportedPassword> shownInSummary(const QList<ImportedPassword>& entries)
{
    QList<ImportedPassword> shown;
    shown.reserve(entries.size());
    for (const ImportedPassword& entry : entries) {
        shown.append(shownInSummary(entry));
    }
    return shown;
}

} // namespace

QList<ImportedPassword> ImportPasswordViewModel::readPasswordFile(
    const QString& path, PasswordFileType type, const QDateTime& now)
{
    QFile file;
    openRegularFile(file, path);
    // Refused before anything is read.
    const qint64 maxBytes
        = type == PasswordFileType::csv ? PasswordImporter::MaxFileBytes : PasswordImporter::MaxJsonFileBytes;
    if (file.size() > maxBytes) {
        throw PasswordImporterError::tooLarge(maxBytes);
    }
    std::unique_ptr<PasswordImporter> importer;
    if (type == PasswordFileType::csv) {
        importer = std::make_unique<CSVImporter>(file, now);
    } else {
        QJsonValue json;
        {
            // The whole file in one buffer of its size where it has one.
            const QByteArray data = file.isSequential() ? file.read(maxBytes + 1) : file.readAll();
            if (data.size() > maxBytes) {
                throw PasswordImporterError::tooLarge(maxBytes);
            }
            // Each value of the parsed text costs memory of its own, however few bytes it takes.
            if (jsonValueCount(data) > MaxJsonValues) {
                throw PasswordImporterError::tooManyEntries(PasswordImporter::MaxEntries);
            }
            try {
                json = json::parse(data);
            } catch (const DecodingError& error) {
                throw notOfType(type, error);
            }
        }
        try {
            if (type == PasswordFileType::quillmarJSON) {
                importer = std::make_unique<QuillmarJSONImporter>(ParsedJSON { std::move(json) });
            } else {
                importer = std::make_unique<DashlaneJSONImporter>(ParsedJSON { std::move(json) });
            }
        } catch (const DecodingError& error) {
            throw notOfType(type, error);
        }
        // The parsed text, several times the file's size, is gone: its memory goes back to the system
        // before the entries take their own, which would not fit in its small pieces.
        releaseFreeMemoryNow();
    }
    QList<ImportedPassword> entries = importer->takePasswords();
    if (entries.size() > PasswordImporter::MaxEntries) {
        throw PasswordImporterError::tooManyEntries(PasswordImporter::MaxEntries);
    }
    return entries;
}

QString ImportPasswordViewModel::skippedReason(const ImportedPasswordInfo& info)
{
    const qsizetype withoutLogin = info.skippedWithoutLogin;
    const qsizetype archived = info.skippedPasswords.size() - withoutLogin;
    QStringList reasons;
    if (withoutLogin > 0) {
        reasons.append(QStringLiteral("%1 had neither a website nor a password").arg(withoutLogin));
    }
    if (archived > 0) {
        reasons.append(QStringLiteral("%1 %2 archived").arg(archived).arg(archived == 1 ? u"was" : u"were"));
    }
    return reasons.isEmpty() ? QString() : reasons.join(u"; ") + u'.';
}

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
    auto read = onWorker(fileReads(), [path, type, now] { return readPasswordFile(path, type, now); });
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
    auto sorting = onWorker([existing = std::move(existing), entries = std::move(entries)]() mutable {
        return PasswordImporter::passwordInfo(existing, std::move(entries));
    });
    ImportedPasswordInfo info = co_await sorting;

    m_toSend = info.newPasswords.size() + info.updatedPasswords.size();
    Q_EMIT progressChanged();
    QList<std::shared_ptr<VaultObject>> made;
    try {
        auto creating = create(*manager, info.newPasswords, made);
        co_await creating;
        auto updating = update(*manager, info);
        co_await updating;
    } catch (...) {
        // No reload follows a failure: the items made so far are filed as they were sent, so that the
        // list and an import tried again at once count them, and the vault's changes bring the
        // service's copies later.
        for (const auto& item : std::as_const(made)) {
            item->moveToThread(QThread::currentThread());
        }
        manager->endFailedBulkWrite(made);
        throw;
    }
    QList<VaultObjectId> created;
    created.reserve(made.size());
    for (const auto& item : std::as_const(made)) {
        created.append(item->credId());
    }
    // The summary lists the entries by name and username, and keeps none of their secrets: the entries
    // as they were read go with the items.
    const bool changed = !info.newPasswords.isEmpty() || !info.updatedPasswords.isEmpty();
    ImportedPasswordInfo summary = info;
    summary.skippedPasswords = shownInSummary(info.skippedPasswords);
    summary.newPasswords = shownInSummary(info.newPasswords);
    summary.duplicatedPasswords = shownInSummary(info.duplicatedPasswords);
    for (auto& [entry, credential] : summary.updatedPasswords) {
        entry = shownInSummary(std::move(entry));
    }
    QList<QList<ImportedPassword>> asRead { std::exchange(info.skippedPasswords, {}),
        std::exchange(info.newPasswords, {}), std::exchange(info.duplicatedPasswords, {}) };

    if (changed) {
        // The summary does not wait for the reload. A failed reload leaves the old items, and the new
        // ones come with the vault's changes.
        auto reload = [](std::shared_ptr<VaultSessionManager> vault, QList<VaultObjectId> ids,
                          QList<std::shared_ptr<VaultObject>> sentItems,
                          QList<QList<ImportedPassword>> readEntries) -> QCoro::Task<> {
            // The reload brings the items anew. Thousands of them and their entries are let go of off
            // the window's thread (the items belong to no thread), and their memory goes back to the
            // system before the download takes its own: their freed pieces would not hold the
            // download's large buffers, and the program would hold both at its peak.
            auto releasing = onWorker([held = std::move(sentItems), texts = std::move(readEntries)]() mutable {
                held = {};
                texts = {};
                releaseFreeMemoryNow();
                return true;
            });
            co_await releasing;
            try {
                auto reloading = vault->reloadAllVaultObject();
                co_await reloading;
            } catch (...) {
                vault->endBulkWrite(ids, false);
                throw;
            }
            vault->endBulkWrite(ids, true);
        };
        runDetached(reload(manager, std::move(created), std::exchange(made, {}), std::move(asRead)),
            QMLogger::importer(), u"Reloading the vault after an import"_qs);
    }
    setState(Imported { std::move(summary), path });
}

QCoro::Task<QList<std::shared_ptr<VaultObject>>> ImportPasswordViewModel::existingItems(VaultSessionManager& manager)
{
    // An earlier import's request that timed out may have been stored: what of it the service holds is
    // read first, or a Retry would make those entries a second time.
    auto settling = manager.settleUnansweredCreations();
    co_await settling;
    // Without loaded items every entry would count as new and be created a second time.
    if (const auto store = manager.vaultObjectStore()) {
        co_return store->cachedObjects();
    }
    auto loading = manager.getAllVaultObjects();
    co_return co_await loading;
}

QCoro::Task<> ImportPasswordViewModel::create(
    VaultSessionManager& manager, QList<ImportedPassword> entries, QList<std::shared_ptr<VaultObject>>& made)
{
    const auto self = shared_from_this();
    if (entries.isEmpty()) {
        co_return;
    }
    const QDateTime now = m_services.clock->now();
    const VaultUser owner(m_user->id(), m_user->email(), m_user->name(), VaultUser::PermissionOptions::owner);
    auto keyLoading = manager.sealer();
    const VaultSessionManager::Sealer seal = co_await keyLoading;
    // A slice at a time is made into items and sealed on a worker thread, the next one while the one
    // before is on its way: the window's thread only sends, and a large file's items are never all
    // held at once. Sliced by position: cutting the list up front would copy every entry once more.
    const auto sliceEnd = [&entries](qsizetype begin) {
        qsizetype end = begin;
        qsizetype text = 0;
        while (end < entries.size() && end - begin < ChunkSize && text < SliceTextLimit) {
            text += textLength(std::as_const(entries)[end++]);
        }
        return end;
    };
    // The items are kept beside their sealed form until the service confirmed them: a write that fails
    // later files them.
    struct Slice {
        QList<std::shared_ptr<VaultObject>> items;
        QList<RawVaultObject> sealed;
    };
    const auto sealSlice = [&](qsizetype begin, qsizetype end) {
        return startOnWorker([entries, begin, end, owner, now, seal] {
            Slice slice;
            slice.items.reserve(end - begin);
            for (qsizetype i = begin; i < end; ++i) {
                slice.items.append(PasswordImporter::makeVaultObject(owner, entries[i], now));
                // No thread's until the window's thread takes those it files: the slice of a failed
                // import may be let go of here.
                slice.items.last()->moveToThread(nullptr);
            }
            slice.sealed = seal(slice.items);
            return slice;
        });
    };
    // The requests go strictly one after another, each once the one before has returned.
    qsizetype end = sliceEnd(0);
    QFuture<WorkerOutcome<Slice>> sealing = sealSlice(0, end);
    while (true) {
        auto sealed = workerResult(sealing);
        Slice slice = co_await sealed;
        const qsizetype count = slice.sealed.size();
        const qsizetype begin = end;
        const bool more = begin < entries.size();
        if (more) {
            end = sliceEnd(begin);
            sealing = sealSlice(begin, end);
        }
        QMLogger::importer().info(u"Creating %ld passwords", { count });
        auto request = manager.createSealedVaultObjects(std::move(slice.sealed));
        const QList<VaultObjectId> ids = co_await request;
        const QSet<VaultObjectId> confirmed(ids.cbegin(), ids.cend());
        for (const auto& item : std::as_const(slice.items)) {
            if (confirmed.contains(item->credId())) {
                made.append(item);
            }
        }
        addSent(count);
        if (!more) {
            break;
        }
        // A slice sealed already and a request answered at once would not let the window draw.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await pause;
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
