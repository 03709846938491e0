#pragma once

#include <exception>
#include <memory>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app/Sharing/SharingServices.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/CollectiveId.h"

namespace quillmar {

class CollectiveUserViewModel;
class CollectiveViewModel;
class User;
class VaultObject;

// The "Group" page: the user's groups with their members, a search over all of them, and the share of
// the item with every ticked member whose signed key passes the check, one request per group. Held by
// a shared pointer that each load and share keeps. Main thread only.
class SharePasswordWithGroupViewModel : public QObject,
                                        public std::enable_shared_from_this<SharePasswordWithGroupViewModel> {
    Q_OBJECT

public:
    enum class State { initial, loaded, error };

    SharePasswordWithGroupViewModel(
        std::shared_ptr<User> admin, std::shared_ptr<VaultObject> vaultObject, SharingServices services);

    State state() const { return m_state; }
    // The text of the error of `State::error`.
    const QString& errorText() const { return m_errorText; }
    bool isLoading() const { return m_isLoading; }
    // Owned by this model; replaced by every load.
    const QList<CollectiveViewModel*>& groups() const { return m_groups; }
    const QString& searchText() const { return m_searchText; }
    // Recomputes the search result.
    void setSearchText(const QString& text);
    // Members of every group whose e-mail, else name, contains the text in any case; one row per
    // group a person is in.
    const QList<CollectiveUserViewModel*>& searchResult() const { return m_searchResult; }

    // Loads the groups, then their members one group at a time; never throws.
    QCoro::Task<> fetchGroups();
    // Shares with the ticked members; rethrows a failure after logging it, and keeps the list.
    QCoro::Task<> shareWithGroups();

Q_SIGNALS:
    void stateChanged();
    void isLoadingChanged();
    void groupsChanged();
    void searchResultChanged();

private:
    QCoro::Task<> shareRun(VaultSessionId sessionId);
    void setState(State state, const QString& errorText = {});
    void setLoading(bool loading);
    void updateSearchResult();

    std::shared_ptr<User> m_admin;
    std::shared_ptr<VaultObject> m_vaultObject;
    SharingServices m_services;
    State m_state = State::initial;
    QString m_errorText;
    bool m_isLoading = false;
    QList<CollectiveViewModel*> m_groups;
    QString m_searchText;
    QList<CollectiveUserViewModel*> m_searchResult;
    // Groups whose request went out in this share, so that a rerun after a renewed session skips them.
    QSet<CollectiveId> m_sentGroups;
    QStringList m_leftOut;
};

} // namespace quillmar
