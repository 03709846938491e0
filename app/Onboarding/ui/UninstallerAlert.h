#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace quillmar {

class QuillmarDaemonClient;
class UserStore;

namespace platform {
class LegacyCleanup;
class SettingsStore;
} // namespace platform

// Offers to remove what the previous major version left behind. Its check runs once per
// installation, at the first appearance with a signed-in user: when the old keychain daemon still
// answers, the alert opens as a welcome ("Welcome to Quillmar 3!", "Cleanup" / "Not Now"); when
// nothing answers, the installation is taken as clean ("oldAppUninstalled"). The owner can open the
// alert at any time (`setShowAlert`), which before or without a check reads "Cleanup Previous
// Version" with "Cancel". Alerts open window-modal on `host`, without blocking.
class UninstallerAlert : public QObject {
    Q_OBJECT

public:
    struct Services {
        // The standard suite: "oldAppUninstalled" and the user prompts.
        std::shared_ptr<platform::SettingsStore> standardDefaults;
        // None counts as no user.
        UserStore* userStore = nullptr;
        // None: no client can be made (no session bus).
        std::function<std::unique_ptr<QuillmarDaemonClient>()> makeClient;
        std::function<std::unique_ptr<platform::LegacyCleanup>()> makeCleanup;
    };

    UninstallerAlert(Services services, QWidget* host);
    ~UninstallerAlert() override;

    // The check, on the main thread; it reads and writes nothing while no user is stored, and runs
    // no more once the offer was made.
    QCoro::Task<> check();

    bool showAlert() const { return m_showAlert; }
    void setShowAlert(bool show);
    bool doItLater() const { return m_doItLater; }

    // Runs the clean-up, as "Cleanup" does.
    void cleanup();

    QMessageBox* alert() const;
    QMessageBox* successAlert() const;
    QAbstractButton* cleanupButton() const;
    QAbstractButton* laterButton() const;

Q_SIGNALS:
    void showAlertChanged(bool show);

private:
    void openAlert();

    Services m_services;
    QPointer<QWidget> m_host;
    bool m_showAlert = false;
    bool m_doItLater = true;
    QPointer<QMessageBox> m_alert;
    QPointer<QMessageBox> m_successAlert;
    QPointer<QAbstractButton> m_cleanupButton;
    QPointer<QAbstractButton> m_laterButton;
};

} // namespace quillmar
