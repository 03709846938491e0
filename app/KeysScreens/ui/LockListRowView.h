#pragma once

#include <memory>

#include <QWidget>

#include "app/KeysScreens/KeyLabelRules.h"

class QLabel;

namespace quillmar {

class Lock;
class LockListViewModel;
class User;

// A lock in the lock list: the open or closed laptop, its name ("No Name" without one) and its
// status, or "Disabled" while the phone keys are off. Follows the lock; the list redraws it when the
// keys' state changes.
class LockListRowView : public QWidget {
    Q_OBJECT

public:
    LockListRowView(std::shared_ptr<Lock> lock, std::shared_ptr<User> user, LockListViewModel& viewModel,
        QWidget* parent = nullptr);

    const KeyLabelRules::LockRow& shown() const { return m_shown; }
    void refresh();

private:
    std::shared_ptr<Lock> m_lock;
    std::shared_ptr<User> m_user;
    LockListViewModel& m_viewModel;
    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_status;
    KeyLabelRules::LockRow m_shown;
};

} // namespace quillmar
