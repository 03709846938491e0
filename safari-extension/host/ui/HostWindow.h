#pragma once

#include <chrono>
#include <functional>

#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace quillmar::safari {

class HostScript;
class QMPopover;

// The simulated browser's one window: a tab bar over the script's tabs, the active tab's address and
// its one text field (where typed text lands, masked in a password field), and a toolbar whose
// extension button opens the extension's popover. It follows the browser's tabs as the script changes
// them, and finishes the extension's tab activations: the tab is selected, the window raised and the
// tab's field focused.
class HostWindow : public QWidget {
    Q_OBJECT

public:
    // How long an activation may wait for its field to take the focus before it completes anyway.
    static constexpr std::chrono::milliseconds FocusLimit { 500 };

    explicit HostWindow(HostScript& script, QWidget* parent = nullptr);
    ~HostWindow() override;

    QToolButton* toolbarButton() const { return m_toolbarButton; }
    QMPopover* popover() const { return m_popover; }
    QTabBar* tabBar() const { return m_tabBar; }
    // The field of the tab with browser handle `tab`; none for a tab the window does not show.
    QLineEdit* field(const QString& tab) const { return m_fields.value(tab); }

    // Shows the browser's tabs as they are now.
    void refreshTabs();
    void openPopover();

private:
    void activateTab(const QString& tab, std::function<void()> done);
    QLineEdit* addField(const QString& tab);
    void showInputType(QLineEdit& field, const QString& tab) const;

    HostScript& m_script;
    QToolButton* m_toolbarButton;
    QTabBar* m_tabBar;
    QLabel* m_address;
    QStackedWidget* m_pages;
    QMPopover* m_popover;
    QStringList m_tabHandles;
    QHash<QString, QLineEdit*> m_fields;
};

} // namespace quillmar::safari
