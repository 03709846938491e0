#include "core/PasswordScreens/VaultObjectSearchCache.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QVarLengthArray>
#include <QThread>

#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

constexpr QChar SearchCacheSeparator = u'\0';

// Same storage, so the same text: a copy kept in an entry keeps that storage from being reused.
bool searchCacheSameStorage(const QString& a, const QString& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

// Appends `text` as `normalized` gives it. Plain ASCII, which most titles and addresses are, needs
// neither composing nor more than A-Z lowered, and goes straight into `out` without a copy of its own.
void searchCacheAppend(QString& out, const QString& text)
{
    if (!QtPrivate::isAscii(QStringView(text))) {
        out += VaultObjectSearchCache::normalized(text);
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char16_t* target = reinterpret_cast<char16_t*>(out.data()) + at;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        *target++ = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
}

} // namespace

QString VaultObjectSearchCache::normalized(const QString& text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

QStringList VaultObjectSearchCache::texts(const VaultObject& object)
{
    return joinedTexts(object).split(SearchCacheSeparator);
}

bool VaultObjectSearchCache::isCurrent(const Entry& entry, const VaultObject& object)
{
    return !entry.joined.isNull() && searchCacheSameStorage(entry.username, object.username())
        && entry.usages.constData() == object.usages().constData() && entry.usages.size() == object.usages().size();
}

const QString& VaultObjectSearchCache::joinedTexts(const VaultObject& object)
{
    Entry& entry = m_entries[&object];
    if (isCurrent(entry, object)) {
        return entry.joined;
    }
    entry.username = object.username();
    entry.usages = object.usages();
    // Read through a const view: a non-const walk would detach the copy from the item's storage.
    const QList<VaultUsage>& usages = entry.usages;
    QVarLengthArray<QString, 3> parts { object.title() };
    for (const VaultUsage& usage : usages) {
        if (const CredWeb* web = usage.web()) {
            parts.append(web->url());
            parts.append(web->navigateUrl());
        }
    }
    qsizetype length = parts.size() - 1;
    for (const QString& part : parts) {
        length += part.size();
    }
    QString joined;
    joined.reserve(length);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined += SearchCacheSeparator;
        }
        searchCacheAppend(joined, parts[i]);
    }
    // Never null, so that an entry made for an item without any text still counts as made.
    if (joined.isNull()) {
        joined = QStringLiteral("");
    }
    joined.squeeze();
    entry.joined = std::move(joined);
    return entry.joined;
}

bool VaultObjectSearchCache::matches(const VaultObject& object, const QString& needle)
{
    return holds(joinedTexts(object), needle);
}

std::vector<qsizetype> VaultObjectSearchCache::matching(
    const QList<std::shared_ptr<VaultObject>>& objects, const QString& needle)
{
    enum Verdict : quint8 { no, yes, unknown };
    std::vector<Verdict> verdicts(std::size_t(objects.size()), unknown);
    // Reads only: no entry is made or changed while the parts run.
    const auto judge = [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const VaultObject& object = *objects[i];
            const auto found = m_entries.constFind(&object);
            if (found != m_entries.cend() && isCurrent(*found, object)) {
                verdicts[std::size_t(i)] = holds(found->joined, needle) ? yes : no;
            }
        }
    };
    // A list of a few thousand items takes a millisecond or two here; a large one is mostly waiting
    // for memory, item after item, which several threads do side by side. This thread takes parts
    // too and never waits for a helper that has not started (on a busy computer threads start
    // late): at worst it does every part itself, and then waits for the parts helpers took.
    // Small parts, so that the wait for a helper's last part stays short.
    constexpr qsizetype PartSize = 2048;
    constexpr qsizetype ParallelFrom = 16 * PartSize;
    const qsizetype partCount = (objects.size() + PartSize - 1) / PartSize;
    if (objects.size() < ParallelFrom) {
        judge(0, objects.size());
    } else {
        struct Shared {
            std::atomic<qsizetype> next { 0 };
            qsizetype count = 0;
            std::function<void(qsizetype, qsizetype)> judge;
            qsizetype size = 0;
            std::mutex mutex;
            std::condition_variable allDone;
            qsizetype done = 0;
        };
        const auto shared = std::make_shared<Shared>();
        shared->count = partCount;
        shared->judge = judge;
        shared->size = objects.size();
        // A helper that starts after every part was taken touches nothing but `shared`.
        const auto takeParts = [shared] {
            qsizetype finished = 0;
            for (qsizetype part = shared->next++; part < shared->count; part = shared->next++) {
                shared->judge(part * PartSize, std::min(shared->size, (part + 1) * PartSize));
                ++finished;
            }
            if (finished > 0) {
                const std::lock_guard lock(shared->mutex);
                shared->done += finished;
                shared->allDone.notify_all();
            }
        };
        const int helpers = std::min(3, std::max(0, QThread::idealThreadCount() - 1));
        for (int h = 0; h < helpers; ++h) {
            m_workers.start(takeParts);
        }
        takeParts();
        std::unique_lock lock(shared->mutex);
        shared->allDone.wait(lock, [&shared] { return shared->done == shared->count; });
    }
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const Verdict verdict = verdicts[std::size_t(i)];
        if (verdict == yes || (verdict == unknown && matches(*objects[i], needle))) {
            positions.push_back(i);
        }
    }
    return positions;
}

bool VaultObjectSearchCache::holds(const QString& joined, const QString& needle)
{
    if (!needle.contains(SearchCacheSeparator)) {
        return joined.contains(needle);
    }
    // A pasted needle holding the separator must not match across two texts.
    for (const QString& text : joined.split(SearchCacheSeparator)) {
        if (text.contains(needle)) {
            return true;
        }
    }
    return false;
}

void VaultObjectSearchCache::forgetUnlisted(const QList<std::shared_ptr<VaultObject>>& listed)
{
    if (m_entries.size() <= 2 * listed.size() + 64) {
        return;
    }
    QHash<const VaultObject*, Entry> kept;
    kept.reserve(listed.size());
    for (const std::shared_ptr<VaultObject>& object : listed) {
        const auto found = m_entries.find(object.get());
        if (found != m_entries.end()) {
            kept.insert(found.key(), std::move(found.value()));
        }
    }
    m_entries = std::move(kept);
}

} // namespace quillmar
