#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QDialog;
class QLabel;
class QPushButton;
class QUrl;

namespace quillmar {

namespace platform {
class SafariExtensionHost;
class SettingsStore;
class UrlOpener;
} // namespace platform

// The "Extension" tab: the store pages of the two browser extensions, and the set-up of the system
// browser's own extension (accept the licence, then its preferences, then done). The state is read
// again each time the tab is shown.
class ExtensionSettingsView : public QWidget {
    Q_OBJECT

public:
    enum class SafariExtensionStatus { needLicenseAgreement, disabled, enabled };

    static constexpr QStringView SafariExtensionBundleId = u"com.quillmar.QuillmarGo.SafariExtension";

    // `groupDefaults` is the suite the extension reads the licence flag from.
    ExtensionSettingsView(std::shared_ptr<platform::UrlOpener> urlOpener,
        std::shared_ptr<platform::SettingsStore> groupDefaults, std::shared_ptr<platform::SafariExtensionHost> safari,
        QWidget* parent = nullptr);

    SafariExtensionStatus safariExtensionStatus() const { return m_status; }
    // The licence sheet while it shows.
    QDialog* licenseSheet() const { return m_sheet; }

    QCoro::Task<> refreshSafariExtensionStatus();
    QCoro::Task<> openSafariExtensionPreferences(bool licenceJustAccepted = false);

Q_SIGNALS:
    // A refresh or an opening of the preferences finished (whatever its outcome).
    void safariStepFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Hands the page to the browser, or names it when no browser took it.
    void openStorePage(const QUrl& url);
    void safariPressed();
    void showLicense();
    void setStatus(SafariExtensionStatus status);

    std::shared_ptr<platform::UrlOpener> m_urlOpener;
    std::shared_ptr<platform::SettingsStore> m_groupDefaults;
    std::shared_ptr<platform::SafariExtensionHost> m_safari;
    SafariExtensionStatus m_status = SafariExtensionStatus::needLicenseAgreement;
    QPushButton* m_safariButton;
    QLabel* m_safariTitle;
    QLabel* m_safariDetail;
    QPointer<QDialog> m_sheet;
};

} // namespace quillmar
