#include "core/PasswordScreens/PasswordListViewModel.h"

#include <algorithm>
#include <vector>

#include <QPointer>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/SharedStorage.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/ListEdit.h"
#include "core/Foundation/URLUtil.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/VaultObjectSearchCache.h"
#include "core/PasswordScreens/VaultSessionListSource.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultObjectMatching.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultSessions/VaultSessionNotifications.h"

namespace quillmar {

namespace {

// The search texts of the loaded items are made this many at a time, about a millisecond, so that
// input waits no longer than that: a letter typed right after a large list appears waits for the part
// in progress, then makes one part more itself, and both fall into its time to answer.
constexpr qsizetype SearchWarmUpItems = 250;

// The items of `objects`, which keeps some of `loaded`'s in their order, that are among the first
// `count` of `loaded`.
PasswordListViewModel::Objects warmedPart(
    const PasswordListViewModel::Objects& objects, const PasswordListViewModel::Objects& loaded, qsizetype count)
{
    if (sharesStorage(objects, loaded)) {
        return objects.first(std::min(count, objects.size()));
    }
    qsizetype at = 0;
    qsizetype kept = 0;
    for (; kept < objects.size(); ++kept) {
        while (at < count && loaded[at] != objects[kept]) {
            ++at;
        }
        if (at == count) {
            break;
        }
        ++at;
    }
    return objects.first(kept);
}

} // namespace

PasswordListViewModel::PasswordListViewModel(
    std::shared_ptr<User> user, AppContext context, Services services, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_context(std::move(context))
    , m_services(std::move(services))
    , m_twoFactor(new TwoFactorChecker(m_user, m_services.settings, m_services.makeBiometric, this))
    , m_searchCache(std::make_unique<VaultObjectSearchCache>())
    , m_searchWarmUp(new QTimer(this))
{
    m_searchWarmUp->setSingleShot(true);
    m_searchWarmUp->setInterval(0);
    connect(m_searchWarmUp, &QTimer::timeout, this, &PasswordListViewModel::warmUpSearch);
    if (!m_services.source) {
        m_services.source = VaultSessionListSource::of(*m_user);
    }
    vaultObjectsLoaded();
    NotificationCenter& center
        = m_services.notifications ? *m_services.notifications : NotificationCenter::defaultCenter();
    // Only this user's session moves the list; other users' notifications never reach it.
    m_notifications.push_back(center.observe(
        VaultSessionNotifications::updateVaultObjects.toString(), this,
        [this](const Notification& notification) { updateVaultObjects(notification); }, m_user.get()));
    m_notifications.push_back(center.observe(
        VaultSessionNotifications::getAllVaultObjects.toString(), this,
        [this](const Notification&) { vaultObjectsLoaded(); }, m_user.get()));
}

PasswordListViewModel::~PasswordListViewModel() = default;

void PasswordListViewModel::setState(State state)
{
    commitState(beginStateWrite(), std::move(state));
}

bool PasswordListViewModel::commitState(quint64 generation, State state)
{
    if (generation != m_generation) {
        return false;
    }
    // The kept search survives a write of the same list that names what changed; the changed items
    // are looked at again on the next read.
    const auto* next = std::get_if<Loaded>(&state);
    if (m_keptSearch && m_changedObjects && next && sharesStorage(next->objects, m_keptSearch->searched)) {
        m_keptSearch->changedSince.unite(*m_changedObjects);
    } else {
        m_keptSearch.reset();
    }
    followLoadedList(next);
    m_state = std::move(state);
    // Another list of items (not the same list kept after an item changed) is searched anew.
    const auto* loaded = std::get_if<Loaded>(&m_state);
    if (loaded && loaded->objects.constData() != m_warmedObjects.constData()) {
        m_warmedObjects = loaded->objects;
        m_searchWarmUp->start();
    } else if (!loaded) {
        m_warmedObjects.clear();
    }
    Q_EMIT stateChanged();
    return true;
}

void PasswordListViewModel::followLoadedList(const Loaded* next)
{
    // What is known of the loaded list (its order, its sections) holds for a write that names the
    // items it changed and hands over the same list, or the list with a few items taken out or put in
    // at one place (an item deleted or added): the store hands back such a list only while the
    // changed items it names kept their places. Anything else is looked at anew when asked.
    const auto* current = std::get_if<Loaded>(&m_state);
    constexpr qsizetype FewChanged = 16;
    std::optional<ListEdit> edit;
    if (m_changedObjects && next && current) {
        edit = ListEdit::between(current->objects, next->objects);
    }
    if (!edit || edit->gone + edit->came > FewChanged || m_changedObjects->size() > FewChanged) {
        m_loadedInTitleOrder.reset();
        m_loadedSections.reset();
        return;
    }
    const Objects& after = next->objects;
    if (m_loadedInTitleOrder == true && edit->came > 0) {
        // The items that came are in the item order between their neighbours, or the list is not.
        const qsizetype from = std::max<qsizetype>(edit->head - 1, 0);
        const qsizetype to = std::min(edit->head + edit->came + 1, after.size());
        if (!VaultObjectSorter::isInTitleOrder(after.sliced(from, to - from))) {
            m_loadedInTitleOrder = false;
        }
    } else if (m_loadedInTitleOrder == false) {
        m_loadedInTitleOrder.reset();
    }
    if (!m_loadedSections || m_loadedInTitleOrder != true) {
        m_loadedSections.reset();
        return;
    }
    const Objects gone = current->objects.sliced(edit->head, edit->gone);
    QList<const VaultObject*> stayed;
    for (const VaultObject* object : std::as_const(*m_changedObjects)) {
        const bool came = std::any_of(after.cbegin() + edit->head, after.cbegin() + edit->head + edit->came,
            [object](const std::shared_ptr<VaultObject>& item) { return item.get() == object; });
        if (!came) {
            stayed.append(object);
        }
    }
    if (!VaultObjectSorter::followTitleSections(*m_loadedSections, gone, after, edit->head, edit->came, stayed)) {
        m_loadedSections.reset();
    }
}

void PasswordListViewModel::setSearchText(const QString& text)
{
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    Q_EMIT searchTextChanged(m_searchText);
}

void PasswordListViewModel::vaultObjectsLoaded()
{
    const auto store = m_services.source->vaultObjectStore();
    if (!store) {
        setState(Loading {});
        return;
    }
    Objects objects = store->sortedCachedObjects();
    // The load that brought the items has shown this very list already: sectioning a large vault's
    // list again for nothing holds the window. A load asked for meanwhile still answers, so its
    // generation is left as it is.
    if (const auto* shown = std::get_if<Loaded>(&m_state); shown && sharesStorage(shown->objects, objects)) {
        return;
    }
    setState(Loaded { std::move(objects) });
}

void PasswordListViewModel::updateVaultObjects(const Notification& notification)
{
    // Without a store there is nothing newer to show, and a load still running stays the latest.
    const auto store = m_services.source->vaultObjectStore();
    if (!store) {
        return;
    }
    const QString idsKey = VaultSessionNotifications::credIdsKey.toString();
    if (notification.userInfo.contains(idsKey)) {
        QSet<const VaultObject*> changed;
        for (const VaultObjectId& id : notification.userInfo.value(idsKey).value<QList<VaultObjectId>>()) {
            if (const auto object = store->vaultObject(id)) {
                changed.insert(object.get());
            }
        }
        m_changedObjects = std::move(changed);
    }
    setState(Loaded { store->sortedCachedObjects() });
    m_changedObjects.reset();
}

void PasswordListViewModel::getAllVaultObjects(bool forceReload)
{
    runDetached(load(forceReload), QMLogger::vault(), QStringLiteral("Loading the password list"));
}

QCoro::Task<> PasswordListViewModel::load(bool forceReload)
{
    QPointer<PasswordListViewModel> self(this);
    const quint64 generation = beginStateWrite();
    const std::shared_ptr<PasswordListSource> source = m_services.source;
    try {
        auto task = forceReload ? source->reloadAllVaultObject() : source->getAllVaultObjects();
        Objects objects = co_await task;
        if (self) {
            self->commitState(generation, Loaded { std::move(objects) });
        }
    } catch (const VaultSessionManagerError& error) {
        QMLogger::vault().error(u"Failed to get vault objects: %@", { LogArgument(error) });
        if (self) {
            self->commitState(generation, NeedLogin {});
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self && self->commitState(generation, Failed { error })) {
            BannerView::showError(std::nullopt, error);
        }
    }
}

void PasswordListViewModel::warmUpSearch()
{
    const qsizetype warmed = m_searchCache->preparedCount(m_warmedObjects);
    m_searchCache->prepare(m_warmedObjects, std::min(m_warmedObjects.size(), warmed + SearchWarmUpItems));
    if (m_searchCache->preparedCount(m_warmedObjects) < m_warmedObjects.size()) {
        m_searchWarmUp->start();
        return;
    }
    // A search typed meanwhile answered from a part of the items: now it can answer from all.
    if (m_searchPartial) {
        m_searchPartial = false;
        Q_EMIT searchResultsChanged();
    }
}

PasswordListViewModel::Objects PasswordListViewModel::vaultObjects() const
{
    const auto* loaded = std::get_if<Loaded>(&m_state);
    if (!loaded) {
        return {};
    }
    if (m_filterOption == VaultObjectSorter::FilterOption::all) {
        return loaded->objects;
    }
    Objects kept;
    for (const auto& object : loaded->objects) {
        if (VaultObjectSorter::passes(*object, m_filterOption)) {
            kept.append(object);
        }
    }
    return kept;
}

bool PasswordListViewModel::keeps(const VaultObject& object) const
{
    return VaultObjectSorter::passes(object, m_filterOption);
}

bool PasswordListViewModel::searchStillHolds(const QString& needle) const
{
    // Only while a state write that names the changed items is announced: an item may also change in
    // place before its save (a star) or back after a failed one, and any other read searches anew.
    const auto* loaded = std::get_if<Loaded>(&m_state);
    if (!m_changedObjects || !m_keptSearch || !loaded || m_keptSearch->needle != needle
        || m_keptSearch->filter != m_filterOption || !sharesStorage(loaded->objects, m_keptSearch->searched)) {
        return false;
    }
    constexpr qsizetype FewChanged = 16;
    if (m_keptSearch->changedSince.size() > FewChanged) {
        return false;
    }
    const Objects& results = m_keptSearch->results;
    for (const VaultObject* object : std::as_const(m_keptSearch->changedSince)) {
        const bool listed = std::any_of(results.cbegin(), results.cend(),
            [object](const std::shared_ptr<VaultObject>& result) { return result.get() == object; });
        const bool found = keeps(*object) && m_searchCache->matches(*object, needle);
        if (listed != found) {
            return false;
        }
    }
    m_keptSearch->changedSince.clear();
    return true;
}

PasswordListViewModel::Objects PasswordListViewModel::searchResults() const
{
    const QString needle = VaultObjectSearchCache::normalized(m_searchText);
    if (searchStillHolds(needle)) {
        return m_keptSearch->results;
    }
    Objects objects = vaultObjects();
    const auto* loaded = std::get_if<Loaded>(&m_state);
    // The loaded items' texts are made in their order before a search reads them. A search typed
    // while they are still being made (right after a large vault's list appeared) would hold the
    // window for all of them: it makes one more part and answers from the items made so far, and the
    // warm-up, which goes on a part at a time, announces the whole answer once it is done. A small
    // rest is made at once.
    m_searchPartial = false;
    if (loaded) {
        const qsizetype total = loaded->objects.size();
        const qsizetype prepared = m_searchCache->preparedCount(loaded->objects);
        if (total - prepared <= 2 * SearchWarmUpItems) {
            m_searchCache->prepare(loaded->objects, total);
        } else {
            m_searchCache->prepare(loaded->objects, prepared + SearchWarmUpItems);
            objects = warmedPart(objects, loaded->objects, prepared + SearchWarmUpItems);
            m_searchPartial = true;
            if (!m_searchWarmUp->isActive()) {
                m_searchWarmUp->start();
            }
        }
    }
    const std::vector<qsizetype> found = m_searchCache->matching(objects, needle);
    const bool sameSearch = m_keptSearch && loaded && m_keptSearch->needle == needle
        && m_keptSearch->filter == m_filterOption && sharesStorage(loaded->objects, m_keptSearch->searched);
    const auto foundBefore = [&] {
        const Objects& before = m_keptSearch->results;
        if (before.size() != qsizetype(found.size())) {
            return false;
        }
        for (qsizetype j = 0; j < before.size(); ++j) {
            if (before[j] != objects[found[std::size_t(j)]]) {
                return false;
            }
        }
        return true;
    };
    // Every item found: the list searched itself, so that its sections need not be made again. The
    // same items found again: the list found before, so that the list's rows know it as theirs.
    Objects results;
    if (qsizetype(found.size()) == objects.size()) {
        results = objects;
    } else if (sameSearch && foundBefore()) {
        results = m_keptSearch->results;
    } else {
        results.reserve(qsizetype(found.size()));
        for (const qsizetype i : found) {
            results.append(objects[i]);
        }
    }
    m_searchCache->forgetUnlisted(objects);
    // A partial answer is not kept: the items not searched yet may match.
    if (m_searchPartial) {
        m_keptSearch.reset();
    } else if (loaded) {
        m_keptSearch = KeptSearch { needle, m_filterOption, loaded->objects, results, {} };
    }
    return results;
}

PasswordListViewModel::Objects PasswordListViewModel::filteredObjects() const
{
    if (!m_searchText.isEmpty()) {
        return searchResults();
    }
    return std::visit(
        [this](const auto& state) -> Objects {
            using S = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<S, AppContext::Autofill>) {
                return VaultObjectMatching::filteredObjects(vaultObjects(), state.domains);
            } else if constexpr (std::is_same_v<S, AppContext::PasskeyLogin>) {
                return VaultObjectMatching::filteredObjects(
                    vaultObjects(), state.domains, state.requestParams.rpId, state.requestParams.allowedCredentials);
            } else if constexpr (std::is_same_v<S, AppContext::PasskeyRegister>) {
                return VaultObjectMatching::filteredObjects(vaultObjects(), QStringList { state.parameters.rpId });
            } else {
                return vaultObjects();
            }
        },
        m_context.state());
}

bool PasswordListViewModel::listsItem(const VaultObjectId& id, const VaultObject* likely) const
{
    const auto hasId = [&id](const std::shared_ptr<VaultObject>& object) { return object->credId() == id; };
    // A host's domains or passkey request narrow the list in their own way.
    if (m_searchText.isEmpty() && !std::holds_alternative<AppContext::Main>(m_context.state())) {
        const Objects listed = filteredObjects();
        return std::any_of(listed.cbegin(), listed.cend(), hasId);
    }
    const Objects base = vaultObjects();
    auto found = std::find_if(base.cbegin(), base.cend(),
        [likely](const std::shared_ptr<VaultObject>& object) { return object.get() == likely; });
    if (found == base.cend()) {
        found = std::find_if(base.cbegin(), base.cend(), hasId);
    }
    if (found == base.cend()) {
        return false;
    }
    return m_searchText.isEmpty() || m_searchCache->matches(**found, VaultObjectSearchCache::normalized(m_searchText));
}

QList<PasswordListViewModel::Section> PasswordListViewModel::sections(const Objects& objects) const
{
    return VaultObjectSorter::sections(objects, m_sortOption, m_services.locale, m_services.timeZone);
}

QList<PasswordListViewModel::Section> PasswordListViewModel::filteredSections(const Objects& filtered) const
{
    const auto* loaded = std::get_if<Loaded>(&m_state);
    const bool keepsLoadedOrder
        = !m_searchText.isEmpty() || std::holds_alternative<AppContext::Main>(m_context.state());
    bool inTitleOrder = false;
    if (loaded && keepsLoadedOrder && m_sortOption == VaultObjectSorter::SortOption::title) {
        if (!m_loadedInTitleOrder) {
            m_loadedInTitleOrder = VaultObjectSorter::isInTitleOrder(loaded->objects);
        }
        inTitleOrder = *m_loadedInTitleOrder;
    }
    const bool allLoaded
        = loaded && m_sortOption == VaultObjectSorter::SortOption::title && sharesStorage(filtered, loaded->objects);
    if (allLoaded && m_loadedSections) {
        return *m_loadedSections;
    }
    QList<Section> made
        = VaultObjectSorter::sections(filtered, m_sortOption, m_services.locale, m_services.timeZone, inTitleOrder);
    if (allLoaded) {
        m_loadedSections = made;
    }
    return made;
}

QList<PasswordListViewModel::Section> PasswordListViewModel::sortedObjects() const
{
    return filteredSections(filteredObjects());
}

std::optional<QString> PasswordListViewModel::passwordForLabel() const
{
    if (!m_searchText.isEmpty()) {
        return std::nullopt;
    }
    return std::visit(
        [](const auto& state) -> std::optional<QString> {
            using S = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<S, AppContext::Autofill>) {
                if (state.domains.isEmpty()) {
                    return std::nullopt;
                }
                return QStringLiteral("Password for ") + URLUtil::prettyDomainName(state.domains.first());
            } else if constexpr (std::is_same_v<S, AppContext::PasskeyLogin>) {
                return QStringLiteral("Credential for ") + URLUtil::prettyDomainName(state.requestParams.rpId);
            } else if constexpr (std::is_same_v<S, AppContext::PasskeyRegister>) {
                return QStringLiteral("Update existing item");
            } else {
                return std::nullopt;
            }
        },
        m_context.state());
}

std::optional<VaultObjectId> PasswordListViewModel::handleArrowKey(
    const VaultObjectId& selectedObjectId, MoveDirection direction) const
{
    if (direction != MoveDirection::up && direction != MoveDirection::down) {
        return std::nullopt;
    }
    return adjacentItem(sortedObjects(), selectedObjectId, direction == MoveDirection::down);
}

std::optional<VaultObjectId> PasswordListViewModel::adjacentItem(
    const QList<Section>& sections, const VaultObjectId& objectId, bool getNext)
{
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const Objects& objects = sections[s].objects;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            if (objects[i]->credId() != objectId) {
                continue;
            }
            const qsizetype next = getNext ? i + 1 : i - 1;
            if (next >= 0 && next < objects.size()) {
                return objects[next]->credId();
            }
            // Into the neighbouring section that has items, wrapping around the whole list; the
            // item's own section has one, so the walk always ends.
            const qsizetype count = sections.size();
            for (qsizetype step = 1; step <= count; ++step) {
                const qsizetype other = ((s + (getNext ? step : -step)) % count + count) % count;
                const Objects& neighbour = sections[other].objects;
                if (!neighbour.isEmpty()) {
                    return (getNext ? neighbour.first() : neighbour.last())->credId();
                }
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace quillmar
