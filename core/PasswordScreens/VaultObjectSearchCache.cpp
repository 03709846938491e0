#include "core/PasswordScreens/VaultObjectSearchCache.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include <QThread>

#include "core/Foundation/ListEdit.h"
#include "core/Foundation/SharedStorage.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

constexpr QChar SearchCacheSeparator = u'\0';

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

// Appends the item's texts joined by the separator: the title, then each web usage's "url" and
// "navigateUrl". `usages` is the item's list read through a copy that shares its storage.
void searchCacheAppendTexts(QString& out, const VaultObject& object, const QList<VaultUsage>& usages)
{
    searchCacheAppend(out, object.title());
    for (const VaultUsage& usage : usages) {
        if (const CredWeb* web = usage.web()) {
            out += SearchCacheSeparator;
            searchCacheAppend(out, web->url());
            out += SearchCacheSeparator;
            searchCacheAppend(out, web->navigateUrl());
        }
    }
}

// Where `needle` is in `text` from `from` on, or -1. A single letter, what the first keystroke
// looks for, is looked for as a byte, without the string search's preparation at every call.
qsizetype searchCacheIndexOf(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    if (needle.size() != 1) {
        return text.indexOf(needle, from);
    }
    const void* found = std::memchr(text.data() + from, needle.front(), std::size_t(text.size() - from));
    return found ? static_cast<const char*>(found) - text.data() : -1;
}

// Appends `text`, every character of which is Latin-1, one byte a character.
void searchCacheAppendLatin1(QByteArray& out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* target = out.data() + at;
    for (const QChar c : text) {
        *target++ = char(c.unicode());
    }
}

} // namespace

// One list's texts, one byte a character: item i's joined texts are text[starts[i], starts[i + 1] - 1),
// each followed by a separator, so that no needle without one matches across two items. Nearly all
// texts are Latin-1, which a byte holds and a byte search reads twice as fast; an item with any
// other character is left outside (no texts here) and looked at one by one.
struct VaultObjectSearchCache::ListTexts {
    // The most items taken out or put in that a list follows, instead of being made anew.
    static constexpr qsizetype FewItems = 16;

    Objects list;
    QByteArray text;
    std::vector<qsizetype> starts { 0 };
    QList<Stamp> stamps;
    // Not a std::vector<bool>, whose insertion shifts bit by bit.
    QList<bool> outside;
    // Where an item's texts are joined before they go in, kept for its capacity.
    QString joined;

    // The list this one replaced, while its texts are taken over: the next item looked for in it.
    std::unique_ptr<ListTexts> previous;
    qsizetype previousAt = 0;

    qsizetype count() const { return stamps.size(); }
    // Makes room in the buffer for `items` more, as long as the average of those made so far, and an
    // eighth over. Growing it as it fills, or when an item is added once it is full, would copy all
    // of it into fresh memory; an item added to a large vault would wait for that.
    void makeRoom(qsizetype items)
    {
        const qsizetype perItem = count() > 0 ? text.size() / count() + 1 : 0;
        const qsizetype wanted = text.size() + perItem * items;
        if (text.capacity() < wanted) {
            text.reserve(wanted + wanted / 8);
        }
    }
    void append(const VaultObject& object)
    {
        stamps.push_back(Stamp::of(object));
        joined.resize(0);
        // Read through the kept copy: a non-const walk of the item's own list would detach it.
        searchCacheAppendTexts(joined, object, std::as_const(stamps.back().usages));
        const bool latin1 = QtPrivate::isLatin1(QStringView(joined));
        if (latin1) {
            searchCacheAppendLatin1(text, joined);
        }
        outside.push_back(!latin1);
        text += '\0';
        starts.push_back(text.size());
    }
    // Appends `object`'s texts from the list replaced, when it holds them current a few places on
    // from the last one taken (items gone in between are passed over).
    bool takeFromPrevious(const VaultObject& object)
    {
        if (!previous) {
            return false;
        }
        constexpr qsizetype LookAhead = 8;
        const ListTexts& old = *previous;
        const qsizetype end = std::min(old.count(), previousAt + LookAhead);
        for (qsizetype k = previousAt; k < end; ++k) {
            if (old.list[k].get() != &object) {
                continue;
            }
            previousAt = k + 1;
            const Stamp& stamp = old.stamps[k];
            if (!stamp.isCurrent(object)) {
                return false;
            }
            stamps.push_back(stamp);
            outside.push_back(old.outside[k]);
            const qsizetype from = old.starts[std::size_t(k)];
            text.append(QByteArrayView(old.text).sliced(from, old.starts[std::size_t(k) + 1] - from));
            starts.push_back(text.size());
            return true;
        }
        return false;
    }
    // Takes `next` as its list when it is this one's whole list with a few items taken out or put in
    // at one place (an item deleted or added): the texts around them are moved, not made again.
    bool follow(const Objects& next)
    {
        if (previous || count() != list.size()) {
            return false;
        }
        const ListEdit edit = ListEdit::between(list, next);
        const qsizetype head = edit.head;
        const qsizetype gone = edit.gone;
        const qsizetype came = edit.came;
        if ((gone > 0 && came > 0) || gone + came > FewItems) {
            return false;
        }
        const auto at = [](auto& vector, qsizetype i) { return vector.begin() + std::ptrdiff_t(i); };
        if (gone > 0) {
            const qsizetype from = starts[std::size_t(head)];
            const qsizetype length = starts[std::size_t(head + gone)] - from;
            text.remove(from, length);
            starts.erase(at(starts, head + 1), at(starts, head + gone + 1));
            for (auto it = at(starts, head + 1); it != starts.end(); ++it) {
                *it -= length;
            }
            stamps.remove(head, gone);
            outside.remove(head, gone);
        } else if (came > 0) {
            ListTexts part;
            for (qsizetype i = head; i < head + came; ++i) {
                part.append(*next[i]);
            }
            const qsizetype from = starts[std::size_t(head)];
            openRoomInPlace(text, from, part.text.size());
            std::copy(part.text.cbegin(), part.text.cend(), text.begin() + from);
            for (auto it = at(starts, head + 1); it != starts.end(); ++it) {
                *it += part.text.size();
            }
            for (qsizetype& end : part.starts) {
                end += from;
            }
            starts.insert(at(starts, head + 1), part.starts.begin() + 1, part.starts.end());
            stamps.insert(head, came, Stamp {});
            std::move(part.stamps.begin(), part.stamps.end(), stamps.begin() + head);
            outside.insert(head, came, false);
            std::copy(part.outside.cbegin(), part.outside.cend(), outside.begin() + head);
        }
        list = next;
        return true;
    }
    QByteArrayView texts(qsizetype i) const
    {
        return QByteArrayView(text).sliced(
            starts[std::size_t(i)], starts[std::size_t(i) + 1] - starts[std::size_t(i)] - 1);
    }
};

VaultObjectSearchCache::VaultObjectSearchCache() = default;
VaultObjectSearchCache::~VaultObjectSearchCache() = default;

QString VaultObjectSearchCache::normalized(const QString& text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

bool VaultObjectSearchCache::Stamp::isCurrent(const VaultObject& object) const
{
    return sharesStorage(username, object.username()) && sharesStorage(usages, object.usages());
}

VaultObjectSearchCache::Stamp VaultObjectSearchCache::Stamp::of(const VaultObject& object)
{
    return Stamp { object.username(), object.usages() };
}

void VaultObjectSearchCache::prepare(const Objects& list, qsizetype count)
{
    if (m_list && !sharesStorage(m_list->list, list) && m_list->follow(list)) {
        return;
    }
    if (!m_list || !sharesStorage(m_list->list, list)) {
        auto next = std::make_unique<ListTexts>();
        next->list = list;
        const auto room = std::size_t(list.size() + ListTexts::FewItems);
        next->stamps.reserve(room);
        next->starts.reserve(room + 1);
        next->outside.reserve(room);
        if (m_list) {
            next->text.reserve(m_list->text.size() + m_list->text.size() / 8);
            // A list that replaces another holds mostly the same items, in the same order.
            next->previous = std::move(m_list);
            next->previous->previous.reset();
        }
        m_list = std::move(next);
    }
    ListTexts& texts = *m_list;
    for (qsizetype i = texts.count(); i < std::min(count, list.size()); ++i) {
        const VaultObject& object = *list[i];
        if (!texts.takeFromPrevious(object)) {
            texts.append(object);
        }
    }
    texts.makeRoom(list.size() - texts.count() + ListTexts::FewItems);
    if (texts.count() == list.size()) {
        texts.previous.reset();
    }
}

qsizetype VaultObjectSearchCache::preparedCount(const Objects& list) const
{
    return m_list && sharesStorage(m_list->list, list) ? m_list->count() : 0;
}

QStringList VaultObjectSearchCache::texts(const VaultObject& object)
{
    return joinedTexts(object).split(SearchCacheSeparator);
}

const QString& VaultObjectSearchCache::joinedTexts(const VaultObject& object)
{
    Entry& entry = m_entries[&object];
    if (!entry.joined.isNull() && entry.stamp.isCurrent(object)) {
        return entry.joined;
    }
    entry.stamp = Stamp::of(object);
    QString joined;
    searchCacheAppendTexts(joined, object, std::as_const(entry.stamp.usages));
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

std::vector<qsizetype> VaultObjectSearchCache::matching(const Objects& objects, const QString& needle)
{
    // Where each item's texts are in the buffer: the buffer's own list maps one to one; a list that
    // keeps some of its items in their order (a filter of it) is walked alongside it. An item found
    // nowhere, and every one after it, is looked at one by one.
    const ListTexts* buffer = m_list.get();
    const bool sameList = buffer && sharesStorage(buffer->list, objects);
    std::vector<qsizetype> bufferIndex;
    if (buffer && !sameList) {
        bufferIndex.assign(std::size_t(objects.size()), -1);
        qsizetype at = 0;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            const VaultObject* object = objects[i].get();
            while (at < buffer->count() && buffer->list[at].get() != object) {
                ++at;
            }
            if (at == buffer->count()) {
                break;
            }
            bufferIndex[std::size_t(i)] = at++;
        }
    }
    const auto indexInBuffer = [&](qsizetype i) -> qsizetype {
        if (sameList) {
            return i < buffer->count() ? i : -1;
        }
        return buffer ? bufferIndex[std::size_t(i)] : -1;
    };
    const bool plainNeedle = !needle.contains(SearchCacheSeparator);
    // Texts of Latin-1 only never hold a needle with another character.
    const bool latin1Needle = QtPrivate::isLatin1(QStringView(needle));
    const QByteArray latin1 = latin1Needle ? needle.toLatin1() : QByteArray();
    const auto spanHolds = [&](qsizetype b) {
        if (!latin1Needle) {
            return false;
        }
        const QByteArrayView span = buffer->texts(b);
        return plainNeedle ? span.contains(latin1) : holds(QString::fromLatin1(span), needle);
    };

    enum Verdict : quint8 { no, yes, unknown };
    std::vector<Verdict> verdicts(std::size_t(objects.size()), unknown);
    // Reads only: nothing is made or changed while the parts run. An item whose texts in the buffer
    // are current is judged from them; the others stay unknown.
    const auto judge = [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const qsizetype b = indexInBuffer(i);
            if (b >= 0 && !buffer->outside[b] && buffer->stamps[b].isCurrent(*objects[i])) {
                verdicts[std::size_t(i)] = no;
            }
        }
        // The buffer's own list, all of it: one pass over the part's texts, from each match on to
        // the next item.
        if (sameList && plainNeedle && latin1Needle) {
            const qsizetype last = std::min(end, buffer->count());
            if (begin >= last) {
                return;
            }
            const QByteArrayView part = QByteArrayView(buffer->text).first(buffer->starts[std::size_t(last)]);
            qsizetype item = begin;
            qsizetype from = buffer->starts[std::size_t(begin)];
            while (from < part.size()) {
                const qsizetype found = searchCacheIndexOf(part, latin1, from);
                if (found < 0) {
                    break;
                }
                while (buffer->starts[std::size_t(item) + 1] <= found) {
                    ++item;
                }
                if (verdicts[std::size_t(item)] == no) {
                    verdicts[std::size_t(item)] = yes;
                }
                from = buffer->starts[std::size_t(item) + 1];
            }
            return;
        }
        for (qsizetype i = begin; i < end; ++i) {
            if (verdicts[std::size_t(i)] == no && spanHolds(indexInBuffer(i))) {
                verdicts[std::size_t(i)] = yes;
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

bool VaultObjectSearchCache::holds(QStringView joined, const QString& needle)
{
    if (!needle.contains(SearchCacheSeparator)) {
        return joined.contains(needle);
    }
    // A pasted needle holding the separator must not match across two texts.
    for (const QStringView text : joined.tokenize(SearchCacheSeparator)) {
        if (text.contains(needle)) {
            return true;
        }
    }
    return false;
}

void VaultObjectSearchCache::forgetUnlisted(const Objects& listed)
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
