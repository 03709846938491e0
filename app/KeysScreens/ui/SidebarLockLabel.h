#pragma once

#include <memory>

#include <QWidget>

#include "app/KeysScreens/KeyLabelRules.h"
#include "app/KeysScreens/KeysScreensServices.h"

namespace quillmar {

class CenteringLabel;
class Lock;
class LockableLabel;

// A lock in the sidebar (and on the home screen): its symbol and its name over its status, or
// "Disabled" with the slashed lock while some user has a lock and every phone key is off or the
// computer is away from every safe region. The flag cannot be watched: the label reads it again on
// "allKeysEnabled", and the regions on "geofenceDidUpdateRegion".
class SidebarLockLabel : public QWidget {
    Q_OBJECT

public:
    SidebarLockLabel(std::shared_ptr<Lock> lock, KeysScreensServices services, QWidget* parent = nullptr);

    const KeyLabelRules::LockLabel& shown() const { return m_shown; }
    LockableLabel* label() const { return m_label; }
    CenteringLabel* centering() const { return m_centering; }

private:
    void refresh();

    std::shared_ptr<Lock> m_lock;
    KeysScreensServices m_services;
    LockableLabel* m_label;
    CenteringLabel* m_centering;
    KeyLabelRules::LockLabel m_shown;
};

} // namespace quillmar
