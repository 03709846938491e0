#include "app/Settings/ui/SettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/Shell/ui/CaseIterableMenu.h"
#include "app/Settings/SettingsViewModel.h"
#include "app/Shell/ui/ConditionalToggle.h"
#include "core/Analytics/AppTracking.h"
#include "core/Analytics/ui/ViewTracking.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/Foundation/BuildInfo.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

QWidget* column(std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget();
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    return box;
}

QMSection* section(const QString& title, QWidget* content, const QString& footer = {})
{
    QLabel* header = title.isEmpty() ? nullptr : new QLabel(title);
    return new QMSection(content, header, footer.isEmpty() ? nullptr : new Footnote(footer));
}

// A guarded switch whose guard writes the setting itself and answers false, so the switch does not
// flip the value a second time.
ConditionalToggle* selfWritingToggle(
    const QString& title, const QString& objectName, std::function<bool()> read, std::function<void(bool)> write)
{
    auto* toggle = new ConditionalToggle(
        title, std::move(read), [](bool) {},
        [write = std::move(write)](bool proposed) -> QCoro::Task<bool> {
            write(proposed);
            co_return false;
        });
    toggle->setObjectName(objectName);
    return toggle;
}

} // namespace

SettingsView::SettingsView(SettingsViewModel* viewModel, std::shared_ptr<AppTracking> tracker, QWidget* parent)
    : QWidget(parent)
    , m_model(viewModel)
{
    setObjectName(QStringLiteral("settingsView"));
    if (tracker) {
        logPageView(this, std::move(tracker), PageEvent::settings);
    }
    setWindowTitle(tr("Settings"));
    m_model->setParent(this);
    SettingsViewModel* model = m_model;
    AppSettings& settings = model->settings();
    const std::shared_ptr<platform::SettingsStore> group = settings.groupStore();
    const std::shared_ptr<platform::SettingsStore> standard = settings.standardStore();

    m_startAtLogin = new QCheckBox(tr("Start at login"));
    m_startAtLogin->setObjectName(QStringLiteral("startAtLogin"));
    connect(m_startAtLogin, &QCheckBox::clicked, this, [model](bool checked) { model->setStartAtLogin(checked); });

    m_biometrics = new ConditionalToggle(
        tr("Use ") + settings.biometryType(), [group] { return group->value(SettingsKeys::useBiometric); },
        [group](bool value) { group->setValue(SettingsKeys::useBiometric, value); },
        [model](bool proposed) { return model->toggleBiometrics(proposed); });
    m_biometrics->setObjectName(QStringLiteral("useBiometric"));
    connect(m_biometrics, &ConditionalToggle::checkFinished, this, &SettingsView::refresh);
    m_mfa = selfWritingToggle(
        tr("MFA on credential access"), QStringLiteral("mfaEnabled"),
        [group] { return group->value(SettingsKeys::mfaEnabled); },
        [model](bool value) { model->setMfaEnabled(value); });
    m_requirePassword = CaseIterableMenu::make<AppSettings::RequirePasswordInterval>(
        group->value(SettingsKeys::requirePasswordInterval), [group](AppSettings::RequirePasswordInterval value) {
            group->setValue(SettingsKeys::requirePasswordInterval, value);
        });
    m_always = new QLabel(tr("Always"));
    m_always->setObjectName(QStringLiteral("requirePasswordAlways"));
    m_always->setForegroundRole(QPalette::PlaceholderText);
    auto* requireControls = new QWidget();
    auto* requireLayout = new QHBoxLayout(requireControls);
    requireLayout->setContentsMargins(0, 0, 0, 0);
    requireLayout->addWidget(m_requirePassword);
    requireLayout->addWidget(m_always);
    m_requirePasswordMenuRow = row(tr("Require Password"), requireControls, QStringLiteral("requirePassword"));
    m_autolock
        = CaseIterableMenu::make<AppSettings::AutolockAppInterval>(group->value(SettingsKeys::autolockAppInterval),
            [model](AppSettings::AutolockAppInterval value) { model->setAutolockAppInterval(value); });
    QWidget* autolockRow = row(tr("Auto-lock"), m_autolock, QStringLiteral("autolock"));

    m_keyRange = CaseIterableMenu::make<AppSettings::KeyRange>(standard->value(SettingsKeys::keyRange),
        [standard](AppSettings::KeyRange value) { standard->setValue(SettingsKeys::keyRange, value); });

    m_deviceUnlock = selfWritingToggle(
        tr("Device Unlock"), QStringLiteral("deviceUnlock"),
        [group] { return group->value(SettingsKeys::deviceUnlock); },
        [model](bool value) { model->setDeviceUnlock(value); });
    m_intent = CaseIterableMenu::make<AppSettings::DeviceUnlockUserIntent>(
        standard->value(SettingsKeys::deviceUnlockUserIntent),
        [model](AppSettings::DeviceUnlockUserIntent value) { model->setDeviceUnlockUserIntent(value); });
    m_intentRow = row(tr("Device Unlock with Keypress"), m_intent, QStringLiteral("deviceUnlockUserIntent"));
    m_walkAway = selfWritingToggle(
        tr("Lock on Walk Away (Beta)"), QStringLiteral("lockOnWalkAway"),
        [group] { return group->value(SettingsKeys::lockOnWalkAway); },
        [model](bool value) { model->setLockOnWalkAway(value); });
    m_walkAwayTimeout = CaseIterableMenu::make<AppSettings::LockOnWalkAwayTimeout>(
        group->value(SettingsKeys::lockOnWalkAwayInterval), [group](AppSettings::LockOnWalkAwayTimeout value) {
            group->setValue(SettingsKeys::lockOnWalkAwayInterval, value);
        });
    m_walkAwayTimeoutRow
        = row(tr("Lock on Walk Away Timeout"), m_walkAwayTimeout, QStringLiteral("lockOnWalkAwayTimeout"));

    m_websiteIcons = new QCheckBox(tr("Load website icon"));
    m_websiteIcons->setObjectName(QStringLiteral("loadWebsiteIcon"));
    connect(m_websiteIcons, &QCheckBox::clicked, this,
        [group](bool checked) { group->setValue(SettingsKeys::loadWebsiteIcon, checked); });
    m_postalAddress = new QCheckBox(tr("Autofill Postal Address"));
    m_postalAddress->setObjectName(QStringLiteral("autofillAddress"));
    connect(m_postalAddress, &QCheckBox::clicked, this,
        [group](bool checked) { group->setValue(SettingsKeys::autofillAddress, checked); });

    auto* form = new QMForm();
    form->setObjectName(QStringLiteral("settingsForm"));
    form->addSection(section({}, m_startAtLogin));
    form->addSection(section(tr("Security"), column({ m_biometrics, m_mfa, m_requirePasswordMenuRow, autolockRow }),
        tr("Quillmar.app auto-locks when Quillmar goes out of range.")));
    form->addSection(
        section(tr("Key Proximate"), row(tr("Unlock When Quillmar is"), m_keyRange, QStringLiteral("keyRange")),
            tr("You can customize this range for each key's setting.")));
    form->addSection(
        section(tr("Device Control"), column({ m_deviceUnlock, m_intentRow, m_walkAway, m_walkAwayTimeoutRow })));
    form->addSection(section(tr("Appearance"), m_websiteIcons));
    form->addSection(section(tr("Autofill"), m_postalAddress));
    auto* version = new ListRowView(tr("Version"), BuildInfo::version());
    version->setObjectName(QStringLiteral("version"));
    form->addSection(section(tr("App Info"), version));

    auto* scroll = new QScrollArea();
    // Tab goes through the controls inside and scrolls to each: the page itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_model, &SettingsViewModel::changed, this, &SettingsView::refresh);
    // Writes from elsewhere (another window, the browser extension's suite) show at once too.
    connect(group.get(), &platform::SettingsStore::valueChanged, this, &SettingsView::refresh);
    connect(standard.get(), &platform::SettingsStore::valueChanged, this, &SettingsView::refresh);
    refresh();
}

QWidget* SettingsView::row(const QString& title, QWidget* control, const QString& objectName)
{
    auto* line = new QWidget();
    line->setObjectName(objectName);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title));
    layout->addStretch();
    layout->addWidget(control);
    // A picker says which setting it picks, as the label beside it shows.
    auto* picker = qobject_cast<QComboBox*>(control);
    if (!picker) {
        picker = control->findChild<QComboBox*>();
    }
    if (picker) {
        picker->setAccessibleName(title);
    }
    return line;
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void SettingsView::refresh()
{
    AppSettings& settings = m_model->settings();
    const std::shared_ptr<platform::SettingsStore>& group = settings.groupStore();
    const std::shared_ptr<platform::SettingsStore>& standard = settings.standardStore();
    m_startAtLogin->setChecked(m_model->startAtLogin());
    const bool biometrics = settings.isBiometricAuthAvailable();
    m_biometrics->setVisible(biometrics);
    m_biometrics->refresh();
    m_mfa->refresh();
    // Without biometrics every credential access asks for the password.
    const bool interval = biometrics && group->value(SettingsKeys::useBiometric);
    m_requirePassword->setVisible(interval);
    m_always->setVisible(!interval);
    m_requirePassword->select(group->value(SettingsKeys::requirePasswordInterval));
    m_autolock->select(group->value(SettingsKeys::autolockAppInterval));
    m_keyRange->select(standard->value(SettingsKeys::keyRange));
    m_deviceUnlock->refresh();
    m_intentRow->setVisible(group->value(SettingsKeys::deviceUnlock));
    m_intent->select(standard->value(SettingsKeys::deviceUnlockUserIntent));
    m_walkAway->refresh();
    m_walkAwayTimeoutRow->setVisible(group->value(SettingsKeys::lockOnWalkAway));
    m_walkAwayTimeout->select(group->value(SettingsKeys::lockOnWalkAwayInterval));
    m_websiteIcons->setChecked(group->value(SettingsKeys::loadWebsiteIcon));
    m_postalAddress->setChecked(group->value(SettingsKeys::autofillAddress));
}

} // namespace quillmar
