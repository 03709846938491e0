#include "app/Shell/Windows/ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>

#include "app/MainWindow/ui/ContentSheets.h"
#include "app/Shell/Windows/ui/MainMenuBar.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/BannerHost.h"

namespace quillmar {

MainWindow::MainWindow(ContentView::Environment environment, QuillmarApp& app, CheckForUpdatesViewModel& updates,
    platform::UrlOpener& urlOpener, QWidget* parent)
    : QMainWindow(parent)
{
    AppManager& appManager = environment.appManager;
    WindowOpener& opener = environment.opener;
    NotificationCenter& center = environment.center;
    Clock& clock = environment.clock;
    std::shared_ptr<NetworkingClient> networkClient = environment.networkClient;
    m_content = new ContentView(std::move(environment), this);
    setCentralWidget(m_content);
    m_banner = new BannerHost(m_content, center, clock, &opener, Sizing::maxPopoverWidth);
    m_menus = new MainMenuBar(*this, app, appManager, updates, opener, urlOpener, center);
    m_sheets = new ContentSheets(app, *m_content, center, clock, &opener, std::move(networkClient), this);
    m_content->installEventFilter(this);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        m_menus->quitAction()->trigger();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // After the paint has finished, not inside it.
        QMetaObject::invokeMethod(this, &MainWindow::firstPaintDone, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace quillmar
