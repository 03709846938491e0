#include "app/MainWindow/ui/ContentSheets.h"

#include "app/ImportExport/ui/ExportPasswordView.h"
#include "app/ImportExport/ui/FileDialogChooser.h"
#include "app/ImportExport/ui/ImportPasswordView.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ui/QMSheet.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/SheetHost.h"

namespace quillmar {

ContentSheets::ContentSheets(QuillmarApp& app, QWidget& host, NotificationCenter& center, Clock& clock,
    WindowOpener* opener, std::shared_ptr<NetworkingClient> networkClient, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
    , m_center(center)
    , m_clock(clock)
    , m_opener(opener)
    , m_networkClient(std::move(networkClient))
{
    connect(&m_app, &QuillmarApp::showImporterChanged, this, &ContentSheets::followImporter);
    connect(&m_app, &QuillmarApp::showExporterChanged, this, &ContentSheets::followExporter);
}

void ContentSheets::followImporter(bool show)
{
    if (!show) {
        if (m_importSheet) {
            m_importSheet->close();
        }
        return;
    }
    const std::shared_ptr<User> user = m_app.userStore().activeUser();
    if (!user || !user->authenticated()) {
        m_app.setShowImporter(false);
        return;
    }
    QuillmarApp* app = &m_app;
    auto chooser = std::make_shared<FileDialogChooser>();
    auto* screen = new ImportPasswordView(user, { chooser, &m_clock });
    chooser->setParentWidget(screen);
    m_importSheet
        = QMSheet::present(&m_host, screen, m_center, m_clock, m_opener, [app] { app->setShowImporter(false); });
    closeWhenLocked(*m_importSheet, user);
}

void ContentSheets::followExporter(bool show)
{
    if (!show) {
        if (m_exportSheet) {
            m_exportSheet->close();
        }
        return;
    }
    const std::shared_ptr<User> user = m_app.userStore().activeUser();
    if (!user || !user->authenticated()) {
        m_app.setShowExporter(false);
        return;
    }
    QuillmarApp* app = &m_app;
    auto chooser = std::make_shared<FileDialogChooser>();
    auto* screen = new ExportPasswordView(user, { m_networkClient, chooser, &m_clock });
    chooser->setParentWidget(screen);
    m_exportSheet
        = QMSheet::present(&m_host, screen, m_center, m_clock, m_opener, [app] { app->setShowExporter(false); });
    closeWhenLocked(*m_exportSheet, user);
}

void ContentSheets::closeWhenLocked(SheetHost& sheet, const std::shared_ptr<User>& user)
{
    // The sheets move the vault's passwords out and in: they go when the vault locks (by hand, on
    // walking away, on sleep), or a locked window would still export them.
    connect(user.get(), &User::authenticationStateChanged, &sheet, [sheet = &sheet, weak = std::weak_ptr(user)] {
        const std::shared_ptr<User> owner = weak.lock();
        if (!owner || !owner->authenticated()) {
            sheet->dismiss();
        }
    });
}

} // namespace quillmar
