#include "app/Onboarding/ui/UninstallerAlert.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/Shell/QuillmarDaemonClient.h"
#include "app/Shell/ShellKeys.h"
#include "base/QMLogger.h"
#include "core/Account/UserPrompt.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "platform/LegacyCleanup/LegacyCleanup.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

UninstallerAlert::UninstallerAlert(Services services, QWidget* host)
    : QObject(host)
    , m_services(std::move(services))
    , m_host(host)
{
}

UninstallerAlert::~UninstallerAlert()
{
    delete m_alert;
    delete m_successAlert;
}

QMessageBox* UninstallerAlert::alert() const
{
    return m_alert;
}

QMessageBox* UninstallerAlert::successAlert() const
{
    return m_successAlert;
}

QAbstractButton* UninstallerAlert::cleanupButton() const
{
    return m_cleanupButton;
}

QAbstractButton* UninstallerAlert::laterButton() const
{
    return m_laterButton;
}

QCoro::Task<> UninstallerAlert::check()
{
    if (!m_services.userStore || !m_services.userStore->hasAnyUser()) {
        co_return;
    }
    UserPrompt prompt(m_services.standardDefaults);
    if (!prompt.promptToUninstallOldApp()) {
        co_return;
    }
    QPointer<UninstallerAlert> self(this);
    const std::shared_ptr<platform::SettingsStore> defaults = m_services.standardDefaults;
    defaults->setValue(ShellSettings::oldAppUninstalled, false);
    std::unique_ptr<QuillmarDaemonClient> client = m_services.makeClient ? m_services.makeClient() : nullptr;
    bool daemonAnswered = false;
    if (client) {
        auto checking = client->checkDaemon();
        daemonAnswered = co_await checking;
    }
    // The offer is made at most once, whatever was found.
    prompt.setPromptToUninstallOldApp(false);
    if (!daemonAnswered) {
        defaults->setValue(ShellSettings::oldAppUninstalled, true);
        co_return;
    }
    if (self) {
        m_doItLater = false;
        setShowAlert(true);
    }
}

void UninstallerAlert::setShowAlert(bool show)
{
    if (m_showAlert == show) {
        return;
    }
    m_showAlert = show;
    if (show) {
        openAlert();
    } else if (m_alert) {
        m_alert->close();
    }
    Q_EMIT showAlertChanged(show);
}

void UninstallerAlert::openAlert()
{
    delete m_alert;
    m_alert = new QMessageBox(m_host);
    m_alert->setObjectName(QStringLiteral("uninstallerAlert"));
    m_alert->setWindowModality(Qt::WindowModal);
    const QString title = m_doItLater ? tr("Cleanup Previous Version") : tr("Welcome to Quillmar 3!");
    // The title heads the window too, as an alert's does, rather than the program's bare name.
    m_alert->setWindowTitle(title);
    m_alert->setText(title);
    m_alert->setInformativeText(tr("Quillmar 3 no longer requires to run background processes. Click \"Cleanup\" "
                                   "button below to uninstall the previous version of Quillmar.\n\n"
                                   "The previous version's items are deleted from your keyring and its background "
                                   "service is stopped. No password is asked."));
    m_cleanupButton = m_alert->addButton(tr("Cleanup"), QMessageBox::AcceptRole);
    m_cleanupButton->setObjectName(QStringLiteral("cleanup"));
    m_laterButton = m_alert->addButton(m_doItLater ? tr("Cancel") : tr("Not Now"), QMessageBox::RejectRole);
    m_laterButton->setObjectName(QStringLiteral("later"));
    m_alert->setDefaultButton(qobject_cast<QPushButton*>(m_cleanupButton.data()));
    connect(m_alert, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        const bool clean = button == m_cleanupButton;
        setShowAlert(false);
        if (clean) {
            cleanup();
        }
    });
    // Closed any other way (Escape): the binding follows.
    connect(m_alert, &QDialog::finished, this, [this] { setShowAlert(false); });
    m_alert->open();
}

void UninstallerAlert::cleanup()
{
    std::unique_ptr<platform::LegacyCleanup> cleanup = m_services.makeCleanup ? m_services.makeCleanup() : nullptr;
    const platform::LegacyCleanup::Result result = cleanup
        ? cleanup->run()
        : platform::LegacyCleanup::Result { platform::LegacyCleanup::Outcome::error,
              QStringLiteral("The previous version cannot be removed here") };
    switch (result.outcome) {
    case platform::LegacyCleanup::Outcome::done:
        m_services.standardDefaults->setValue(ShellSettings::oldAppUninstalled, true);
        delete m_successAlert;
        m_successAlert = new QMessageBox(m_host);
        m_successAlert->setObjectName(QStringLiteral("cleanupCompleted"));
        m_successAlert->setWindowModality(Qt::WindowModal);
        m_successAlert->setWindowTitle(tr("Cleanup Completed!"));
        m_successAlert->setText(tr("Cleanup Completed!"));
        m_successAlert->setStandardButtons(QMessageBox::Ok);
        m_successAlert->open();
        return;
    case platform::LegacyCleanup::Outcome::userCancelled:
        QMLogger::generic().info(u"User cancelled");
        return;
    case platform::LegacyCleanup::Outcome::error:
        break;
    }
    const platform::LegacyCleanupError error(result.error);
    BannerView::showError(error);
    QMLogger::generic().error(u"Failed to uninstall the old app: %@", { result.error });
}

} // namespace quillmar
