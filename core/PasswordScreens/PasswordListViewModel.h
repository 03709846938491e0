#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "core/Account/AppContext.h"
#include "core/Account/TwoFactorChecker.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/VaultObjectSorter.h"

namespace quillmar {

class PasswordListSource;
class User;
class VaultObject;
class VaultObjectSearchCache;

namespace platform {
class SettingsStore;
}

// The model behind every list of one user's vault items: the list as last loaded (or why there is
// none), narrowed by the filter option, the search text and the host's domain or passkey request,
// grouped into sections by the sort option and walked with the arrow keys. Follows the user's vault
// session through its "getAllVaultObjects" and "updateVaultObjects" notifications. Main thread only.
//
// Loads, notification refreshes and direct writes of `state` may overlap: each one takes a new
// generation when it starts, and a result whose generation is no longer the latest is dropped, so
// a slow load can never overwrite what a later one showed.
class PasswordListViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    using Objects = QList<std::shared_ptr<VaultObject>>;
    using Section = VaultObjectSorter::Section;

    struct Loaded {
        Objects objects;
    };
    struct Failed {
        std::exception_ptr error;
    };
    struct Loading { };
    struct NeedLogin { };
    // `loaded`, `error`, `loading`, `needLogin`.
    using State = std::variant<Loaded, Failed, Loading, NeedLogin>;

    enum class MoveDirection { up, down, left, right };

    struct Services {
        // None: the user's own vault session manager.
        std::shared_ptr<PasswordListSource> source;
        NotificationCenter* notifications = nullptr;
        std::shared_ptr<platform::SettingsStore> settings;
        TwoFactorChecker::BiometricFactory makeBiometric;
        // Month sections are named and cut in the user's locale and zone.
        QLocale locale;
        QTimeZone timeZone = QTimeZone::systemTimeZone();
    };

    PasswordListViewModel(std::shared_ptr<User> user, AppContext context, Services services, QObject* parent = nullptr);
    ~PasswordListViewModel() override;

    const State& state() const { return m_state; }
    // A caller's own write (the main list does so); it supersedes every load still running.
    void setState(State state);
    bool isLoaded() const { return std::holds_alternative<Loaded>(m_state); }

    // The items a state write is known to have changed, read while its `stateChanged` is emitted:
    // after the session's announcement of changed items, those of them the store holds; after any
    // other write none is known (any item may have changed).
    const std::optional<QSet<const VaultObject*>>& changedObjects() const { return m_changedObjects; }

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    const std::shared_ptr<User>& user() const { return m_user; }
    const AppContext& context() const { return m_context; }
    TwoFactorChecker& twoFactor() const { return *m_twoFactor; }

    // Plain values: changing them publishes nothing; the next read of the lists follows them.
    VaultObjectSorter::SortOption sortOption() const { return m_sortOption; }
    void setSortOption(VaultObjectSorter::SortOption option) { m_sortOption = option; }
    VaultObjectSorter::FilterOption filterOption() const { return m_filterOption; }
    void setFilterOption(VaultObjectSorter::FilterOption option) { m_filterOption = option; }

    // The loaded items kept by the filter option, in their loaded order; empty unless loaded. Every
    // list below starts from it, so a subclass that supplies its own base list changes them all.
    virtual Objects vaultObjects() const;
    // The items to show: the search results when there is search text (over every item, whatever
    // the host asked), else the items the host's domains or passkey request select.
    Objects filteredObjects() const;
    qsizetype numPasswords() const { return filteredObjects().size(); }
    // Whether filteredObjects() lists the item with `id` (ids are unique in a list), without searching
    // every item again: the item is looked for among those a search starts from, `likely` first by
    // its address, and only it is matched.
    bool listsItem(const VaultObjectId& id, const VaultObject* likely = nullptr) const;
    QList<Section> sortedObjects() const;
    // The sections of `objects` for the sort option, in the user's locale and zone.
    QList<Section> sections(const Objects& objects) const;
    // The sections of `filtered`, what filteredObjects() answered. Search results and the main list
    // keep the loaded order, so while the loaded items are in the item order (looked at once a
    // state) they are sectioned without another look at their order.
    QList<Section> filteredSections(const Objects& filtered) const;
    // The heading of AutoFill and passkey lists; none while searching and in the main application.
    std::optional<QString> passwordForLabel() const;

    // Starts a fetch (or, forced, a full reload) of the user's items and returns at once.
    void getAllVaultObjects(bool forceReload);
    // The item that up or down moves the selection to, across sections and wrapping around.
    std::optional<VaultObjectId> handleArrowKey(const VaultObjectId& selectedObjectId, MoveDirection direction) const;

    // The neighbour of `objectId` in `sections`: next or previous, across sections, wrapping around;
    // sections without items are passed over, and none when every section is empty or the id is
    // not listed.
    static std::optional<VaultObjectId> adjacentItem(
        const QList<Section>& sections, const VaultObjectId& objectId, bool getNext);

Q_SIGNALS:
    void stateChanged();
    void searchTextChanged(const QString& text);
    // The search results grew without a change of the search text: a search typed while the loaded
    // items' texts were still being made answered from those made, and now every item is searched.
    void searchResultsChanged();

protected:
    // A writer of `state` takes a generation when it starts and hands it back with its result;
    // `commitState` drops the result when a later writer has started since.
    quint64 beginStateWrite() { return ++m_generation; }
    bool commitState(quint64 generation, State state);
    // Whether vaultObjects() keeps `object`, one of the loaded items. A subclass that narrows that
    // list narrows this alike: a search kept across a change of a few items asks it of them.
    virtual bool keeps(const VaultObject& object) const;

private:
    QCoro::Task<> load(bool forceReload);
    // Carries what is known of the loaded list over to `next`, the list a state write hands over
    // (none when it is not loaded), where a change of a few items allows; forgets it elsewhere.
    void followLoadedList(const Loaded* next);
    void vaultObjectsLoaded();
    void updateVaultObjects(const Notification& notification);
    Objects searchResults() const;
    // Whether the kept search results still hold for the loaded items: the items changed since are
    // few, and each is listed exactly when it still passes the filter and matches `needle`.
    bool searchStillHolds(const QString& needle) const;
    void warmUpSearch();

    std::shared_ptr<User> m_user;
    AppContext m_context;
    Services m_services;
    TwoFactorChecker* m_twoFactor = nullptr;
    std::unique_ptr<VaultObjectSearchCache> m_searchCache;
    std::optional<QSet<const VaultObject*>> m_changedObjects;
    // Whether the loaded items are in the item order; none until asked in this state.
    mutable std::optional<bool> m_loadedInTitleOrder;
    // The search texts of loaded items are made a part at a time while the window is idle, so that
    // the first keystroke does not make them all; the list last gone through, and how far.
    QTimer* m_searchWarmUp = nullptr;
    Objects m_warmedObjects;
    // Whether the last search answered from a part of the loaded items only, the rest not warm yet.
    mutable bool m_searchPartial = false;
    // The last search over the loaded items, so that a state write naming a few changed items (a star
    // given while searching) looks at those items only instead of searching a large vault again; the
    // items named by such writes since it was made.
    struct KeptSearch {
        QString needle;
        VaultObjectSorter::FilterOption filter = VaultObjectSorter::FilterOption::all;
        Objects searched;
        Objects results;
        QSet<const VaultObject*> changedSince;
    };
    mutable std::optional<KeptSearch> m_keptSearch;
    // The sections of all loaded items in title order, made again after each state write: clearing
    // the search, or a letter that every item matches, lists them again without sectioning them anew.
    mutable std::optional<QList<Section>> m_loadedSections;
    State m_state = Loading {};
    QString m_searchText;
    VaultObjectSorter::SortOption m_sortOption = VaultObjectSorter::SortOption::title;
    VaultObjectSorter::FilterOption m_filterOption = VaultObjectSorter::FilterOption::all;
    quint64 m_generation = 0;
    std::vector<ObservationToken> m_notifications;
};

} // namespace quillmar
