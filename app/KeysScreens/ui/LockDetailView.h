#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"
#include "core/Foundation/NotificationCenter.h"

class QCheckBox;
class QLabel;

namespace quillmar {

class AppManager;
class Lock;
class LockDetailViewModel;
class SheetHost;
class User;

// One lock's detail: the "Enabled" switch (not while every phone key is off or the computer is away
// from every safe region), its status, serial number and id, and "Delete This lock". Titled with the
// lock's name. A change of the lock's `isEnabled` while it shows tells its phone key at once and
// saves the users.
class LockDetailView : public QWidget {
    Q_OBJECT

public:
    LockDetailView(std::shared_ptr<User> user, std::shared_ptr<Lock> lock, std::function<void()> lockDeleted,
        AppManager& appManager, KeysScreensServices services, QWidget* parent = nullptr);
    ~LockDetailView() override;

    LockDetailViewModel* viewModel() const { return m_viewModel; }
    QCheckBox* enabledSwitch() const { return m_enabled; }
    SheetHost* deleteSheet() const { return m_deleteSheet; }

    void presentDelete();

private:
    void refresh();
    void lockWasDeleted();

    std::shared_ptr<User> m_user;
    std::shared_ptr<Lock> m_lock;
    std::function<void()> m_lockDeleted;
    AppManager& m_appManager;
    KeysScreensServices m_services;
    LockDetailViewModel* m_viewModel;
    QCheckBox* m_enabled;
    QLabel* m_status;
    QPointer<SheetHost> m_deleteSheet;
    std::vector<ObservationToken> m_observations;
};

} // namespace quillmar
