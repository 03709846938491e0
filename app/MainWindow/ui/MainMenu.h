#pragma once

#include <memory>

#include <QPointer>
#include <QToolButton>

class QMenu;

namespace quillmar {

class AppManager;
class User;
class UserStore;

// The account menu: the active account as its label (the badge in red while a group share waits for
// it), one entry per account, checked for the active one, which makes that account active; in the
// application's own window also "Manage Accounts...". Settings are not offered: nothing in the menu
// would open them. Everything shown is read from the store whenever it changes or the menu opens.
class MainMenu : public QToolButton {
    Q_OBJECT

public:
    enum class Context { app, passwordProtectedWindow };

    MainMenu(Context context, UserStore& userStore, AppManager& appManager, QWidget* parent = nullptr);
    ~MainMenu() override;

    Context context() const { return m_context; }
    QMenu* accountsMenu() const { return m_menu; }

private:
    static QPixmap accountSymbol(bool badged, qreal devicePixelRatio);
    void refresh();
    void refreshLabel();
    void rebuildMenu();

    Context m_context;
    QPointer<UserStore> m_userStore;
    QPointer<AppManager> m_appManager;
    QMenu* m_menu;
    QPointer<QObject> m_labelWatch;
};

} // namespace quillmar
