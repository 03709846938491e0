#include "app/Settings/ui/ExtensionSettingsView.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Shell/ui/SafariExtensionEULAView.h"
#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/Foundation/WebLinks.h"
#include "platform/Safari/SafariExtensionHost.h"
#include "platform/Settings/SettingsStore.h"
#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar {

namespace {

const char* const LicenseText
    = "Quillmar Browser Extension - End User License Agreement\n\n"
      "The extension fills the sign-in forms of the websites you visit with the credentials of your "
      "Quillmar vault, and only while your Quillmar vault is unlocked on this computer. It sends nothing "
      "to anyone but the Quillmar application running on this computer.\n\n"
      "The extension is provided as is, without warranty of any kind. By choosing Agree you accept "
      "these terms for the use of the extension on this computer.";

// A large button: the store's 64 × 64 image, then the title in bold over the detail.
QPushButton* storeButton(const QString& objectName, const QString& image, QLabel*& title, QLabel*& detail)
{
    auto* button = new QPushButton();
    button->setObjectName(objectName);
    button->setMinimumSize(240, 88);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 12, 16, 12);
    auto* picture = new QLabel(button);
    picture->setObjectName(QStringLiteral("storeImage"));
    picture->setFixedSize(64, 64);
    picture->setPixmap(IconRegistry::image(image, QSize(64, 64)));
    row->addWidget(picture);
    auto* column = new QVBoxLayout();
    title = new QLabel(button);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    detail = new QLabel(button);
    for (QLabel* label : { picture, title, detail }) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    column->addWidget(title);
    column->addWidget(detail);
    row->addLayout(column, 1);
    return button;
}

// The button has no text of its own: a screen reader reads the title and the detail it shows.
void nameAfterLabels(QPushButton* button, const QLabel* title, const QLabel* detail)
{
    QString name = title->text();
    if (!detail->isHidden() && !detail->text().isEmpty()) {
        name += u' ' + detail->text();
    }
    button->setAccessibleName(name);
}

} // namespace

ExtensionSettingsView::ExtensionSettingsView(std::shared_ptr<platform::UrlOpener> urlOpener,
    std::shared_ptr<platform::SettingsStore> groupDefaults, std::shared_ptr<platform::SafariExtensionHost> safari,
    QWidget* parent)
    : QWidget(parent)
    , m_urlOpener(std::move(urlOpener))
    , m_groupDefaults(std::move(groupDefaults))
    , m_safari(std::move(safari))
{
    setObjectName(QStringLiteral("extensionSettings"));
    auto* layout = new QVBoxLayout(this);
    auto* download = new Headline(tr("Download Browser Extension"));
    download->setAlignment(Qt::AlignCenter);
    layout->addSpacing(int(Spacing::standard));
    layout->addWidget(download);

    auto* stores = new QHBoxLayout();
    stores->addStretch();
    QLabel* title = nullptr;
    QLabel* detail = nullptr;
    QPushButton* chrome = storeButton(QStringLiteral("chromeExtension"), QStringLiteral("Chrome"), title, detail);
    title->setText(tr("Download"));
    detail->setText(tr("Chrome Extension"));
    nameAfterLabels(chrome, title, detail);
    if (const std::optional<QUrl> page = WebLinks::chromeExtension()) {
        connect(chrome, &QPushButton::clicked, this, [this, url = *page] { openStorePage(url); });
    } else {
        // No store page exists to send the user to; the button stays so the row keeps its shape.
        chrome->setEnabled(false);
    }
    QPushButton* firefox = storeButton(QStringLiteral("firefoxExtension"), QStringLiteral("Firefox"), title, detail);
    title->setText(tr("Download"));
    detail->setText(tr("Firefox Extension"));
    nameAfterLabels(firefox, title, detail);
    connect(firefox, &QPushButton::clicked, this, [this] { openStorePage(WebLinks::firefoxExtension()); });
    stores->addWidget(chrome);
    stores->addWidget(firefox);
    stores->addStretch();
    layout->addLayout(stores);
    if (!WebLinks::chromeExtension()) {
        auto* notice = new QLabel(tr("The Chrome extension is not published yet."));
        notice->setObjectName(QStringLiteral("chromeNotice"));
        notice->setTextFormat(Qt::PlainText);
        notice->setAlignment(Qt::AlignCenter);
        layout->addWidget(notice);
    }

    // A one-point line in the list separator's grey, with the design's large gap above and below.
    auto* divider = new QFrame();
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, colorOf(ColorName::listSeparator));
    divider->setPalette(line);
    layout->addSpacing(int(Spacing::large));
    layout->addWidget(divider);
    layout->addSpacing(int(Spacing::large));

    auto* setup = new Headline(tr("Setup Safari Extension"));
    setup->setAlignment(Qt::AlignCenter);
    layout->addWidget(setup);
    m_safariButton
        = storeButton(QStringLiteral("safariExtension"), QStringLiteral("Safari"), m_safariTitle, m_safariDetail);
    connect(m_safariButton, &QPushButton::clicked, this, &ExtensionSettingsView::safariPressed);
    layout->addWidget(m_safariButton, 0, Qt::AlignHCenter);
    layout->addStretch();
    setStatus(SafariExtensionStatus::needLicenseAgreement);
}

void ExtensionSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshSafariExtensionStatus();
}

QCoro::Task<> ExtensionSettingsView::refreshSafariExtensionStatus()
{
    QPointer<ExtensionSettingsView> self(this);
    if (!m_groupDefaults->value(SettingsKeys::licenseAgreement)) {
        setStatus(SafariExtensionStatus::needLicenseAgreement);
        Q_EMIT safariStepFinished();
        co_return;
    }
    const std::shared_ptr<platform::SafariExtensionHost> safari = m_safari;
    try {
        auto asking = safari->state(SafariExtensionBundleId.toString());
        const bool enabled = co_await asking;
        if (self) {
            setStatus(enabled ? SafariExtensionStatus::enabled : SafariExtensionStatus::disabled);
        }
    } catch (const std::exception& error) {
        // The section keeps what it shows.
        QMLogger::generic().error(u"Failed to get Safari extension state: %@", { error });
    }
    if (self) {
        Q_EMIT safariStepFinished();
    }
}

QCoro::Task<> ExtensionSettingsView::openSafariExtensionPreferences(bool licenceJustAccepted)
{
    QPointer<ExtensionSettingsView> self(this);
    const std::shared_ptr<platform::SafariExtensionHost> safari = m_safari;
    try {
        auto opening = safari->showPreferences(SafariExtensionBundleId.toString());
        co_await opening;
    } catch (const std::exception& error) {
        // The user pressed the button and waits for the browser: say that it will not come.
        QMLogger::generic().error(u"Failed to open Safari Preference: %@", { error });
        if (safari->isAvailable()) {
            BannerView::showError(tr("Could not open the extension's settings"), error);
        } else {
            // Nothing went wrong: this desktop has no such browser, and what the user did still counts.
            BannerView::showInfo(licenceJustAccepted ? tr("Licence accepted") : tr("No Safari on Linux"),
                licenceJustAccepted ? tr("There is no Safari on Linux, so there are no extension settings to open.")
                                    : tr("There are no Safari extension settings to open on this system."));
        }
    }
    if (self) {
        Q_EMIT safariStepFinished();
    }
}

void ExtensionSettingsView::openStorePage(const QUrl& url)
{
    BannerView::openAddress(*m_urlOpener, url);
}

void ExtensionSettingsView::safariPressed()
{
    if (m_status != SafariExtensionStatus::needLicenseAgreement) {
        openSafariExtensionPreferences();
        return;
    }
    showLicense();
}

// The licence sheet has its two buttons; Esc does what "Close" does (nothing agreed).
void ExtensionSettingsView::showLicense()
{
    if (m_sheet) {
        return;
    }
    auto* sheet = new QDialog(window(), Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sheet->setObjectName(QStringLiteral("safariLicense"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setModal(true);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(new SafariExtensionEULAView(QString::fromUtf8(LicenseText), sheet));
    auto* buttons = new QHBoxLayout();
    auto* close = new QPushButton(tr("Close"), sheet);
    close->setObjectName(QStringLiteral("closeLicense"));
    auto* agree = new QPushButton(tr("Agree"), sheet);
    agree->setObjectName(QStringLiteral("agreeLicense"));
    agree->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(agree);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, sheet, &QWidget::close);
    connect(agree, &QPushButton::clicked, this, [this, sheet] {
        m_groupDefaults->setValue(SettingsKeys::licenseAgreement, true);
        sheet->close();
        openSafariExtensionPreferences(true);
    });
    m_sheet = sheet;
    sheet->show();
}

void ExtensionSettingsView::setStatus(SafariExtensionStatus status)
{
    m_status = status;
    const bool enabled = status == SafariExtensionStatus::enabled;
    m_safariTitle->setText(enabled ? tr("Setup Completed") : tr("Setup"));
    m_safariDetail->setVisible(!enabled);
    m_safariDetail->setText(tr("Safari Extension"));
    m_safariButton->setEnabled(!enabled);
    nameAfterLabels(m_safariButton, m_safariTitle, m_safariDetail);
}

} // namespace quillmar
