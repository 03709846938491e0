#pragma once

#include <QWidget>

class QStackedWidget;

namespace quillmar::safari {

class QMExtensionManager;
class QMKeysViewController;
class SafariExtensionHandler;
class SafariExtensionViewController;

// The toolbar item's popover: a popup window that shows the screen the extension handler chooses at
// each opening, the status screen or the key pages.
class QMPopover : public QWidget {
    Q_OBJECT

public:
    QMPopover(QMExtensionManager& manager, SafariExtensionHandler& handler, QWidget* parent = nullptr);

    // Opens under `anchor` (global coordinates).
    void popUp(const QPoint& anchor);

    SafariExtensionViewController* statusView() const { return m_status; }
    QMKeysViewController* keysView() const { return m_keys; }
    QWidget* currentView() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SafariExtensionHandler& m_handler;
    QStackedWidget* m_stack;
    SafariExtensionViewController* m_status;
    QMKeysViewController* m_keys;
};

} // namespace quillmar::safari
