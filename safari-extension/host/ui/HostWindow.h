#pragma once

#include <QWidget>

class QLabel;
class QTabBar;
class QToolButton;

namespace quillmar::safari {

class HostScript;
class QMPopover;

// The simulated browser's one window: a tab bar over the script's tabs, the active tab's address,
// and a toolbar whose extension button opens the extension's popover.
class HostWindow : public QWidget {
    Q_OBJECT

public:
    explicit HostWindow(HostScript& script, QWidget* parent = nullptr);

    QToolButton* toolbarButton() const { return m_toolbarButton; }
    QMPopover* popover() const { return m_popover; }
    QTabBar* tabBar() const { return m_tabBar; }

    // Shows the browser's tabs as they are now.
    void refreshTabs();
    void openPopover();

private:
    HostScript& m_script;
    QToolButton* m_toolbarButton;
    QTabBar* m_tabBar;
    QLabel* m_address;
    QMPopover* m_popover;
    QStringList m_tabHandles;
};

} // namespace quillmar::safari
