#pragma once

#include <QMainWindow>

#include "app/Shell/Windows/ui/ContentView.h"

namespace quillmar {

class BannerHost;
class CheckForUpdatesViewModel;
class ContentSheets;
class MainMenuBar;
class QuillmarApp;

namespace platform {
class UrlOpener;
}

// The "main" window: the root view, the window's banner host (at most 430 wide, centred) over it,
// and the menu bar.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(ContentView::Environment environment, QuillmarApp& app, CheckForUpdatesViewModel& updates,
        platform::UrlOpener& urlOpener, QWidget* parent = nullptr);

    ContentView* contentView() const { return m_content; }
    BannerHost* bannerHost() const { return m_banner; }
    MainMenuBar* menus() const { return m_menus; }
    // The import and export sheets.
    ContentSheets* sheets() const { return m_sheets; }

Q_SIGNALS:
    // After the window's first paint (the start-up benchmark quits there).
    void firstPaintDone();

protected:
    // Closing the main window quits the application, as Quit does, whatever other windows are open:
    // there is no dock or tray to bring it back.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ContentView* m_content;
    BannerHost* m_banner;
    MainMenuBar* m_menus;
    ContentSheets* m_sheets;
    bool m_painted = false;
};

} // namespace quillmar
