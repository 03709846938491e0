#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "core/PasswordEditing/PasswordProtectedViewModel.h"

class QStackedLayout;

namespace quillmar {

class NotificationCenter;
class PasswordProtectedView;
class User;

// Stands in front of content that may exist only while `user` is authenticated: the content is built
// when the user becomes authenticated and destroyed when the user stops being so, and the gate screen
// shows in its place. Each time the gate comes into view its model schedules the first attempt. The
// model is made once and lives as long as this widget.
class PasswordProtectedViewModifier : public QWidget {
    Q_OBJECT

public:
    using ContentFactory = std::function<QWidget*()>;

    PasswordProtectedViewModifier(std::shared_ptr<User> user, PasswordProtectedViewModel::Dependencies dependencies,
        ContentFactory makeContent, NotificationCenter& notifications, QWidget* parent = nullptr);
    ~PasswordProtectedViewModifier() override;

    PasswordProtectedViewModel& viewModel() const { return *m_viewModel; }
    // The content while the user is authenticated; null otherwise.
    QWidget* content() const { return m_content; }
    PasswordProtectedView* gate() const { return m_gate; }
    // Moves the keyboard focus into the content, when it shows: for a screen that took the place of
    // one that had the keyboard (the sign-in that ends in an open vault). The gate takes it itself.
    void focusContent();

private:
    void update();

    std::shared_ptr<User> m_user;
    PasswordProtectedViewModel* m_viewModel;
    ContentFactory m_makeContent;
    QStackedLayout* m_layers;
    PasswordProtectedView* m_gate;
    QPointer<QWidget> m_content;
    bool m_gateShown = false;
};

} // namespace quillmar
