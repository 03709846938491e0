#pragma once

#include <memory>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/Foundation/NotificationCenter.h"

class QVBoxLayout;

namespace quillmar {

class AppManager;
class Lock;
class LockListRowView;
class LockListViewModel;
class User;

// The user's locks: "Enable All" (every phone key off or on at once; not while the computer is away
// from every safe region, which a footnote then says), each lock opening its detail on the navigation
// stack around the list, then "Add Lock"; without locks only a placeholder with "Add Lock". Titled
// "Your Locks". The keys' state is read again whenever the flag or the regions change.
class LockListView : public QWidget {
    Q_OBJECT

public:
    LockListView(
        std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent = nullptr);

    LockListViewModel* viewModel() const { return m_viewModel; }
    QCheckBox* enableAll() const { return m_enableAll; }
    QList<LockListRowView*> rows() const;

Q_SIGNALS:
    void lockChosen(std::shared_ptr<quillmar::Lock> lock);

private:
    void rebuild();
    void refresh();
    void addLock();

    std::shared_ptr<User> m_user;
    AppManager& m_appManager;
    KeysScreensServices m_services;
    LockListViewModel* m_viewModel;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QPointer<QCheckBox> m_enableAll;
    QPointer<QLabel> m_enableAllTitle;
    QPointer<Footnote> m_footnote;
    std::vector<ObservationToken> m_observations;
};

} // namespace quillmar
