#include "app/KeysScreens/ui/FobDetailView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/KeysScreens/FobDetailViewModel.h"
#include "app/Shell/ui/ConditionalToggle.h"
#include "core/DesignKit/ColorName.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/RowSeparators.h"
#include "core/KeyDevices/Fob.h"

namespace quillmar {

namespace {

// The guard of the switch: the model's answer, or no change when the request failed (nothing is
// shown: the switch keeps its value).
QCoro::Task<bool> askToToggle(QPointer<FobDetailViewModel> model)
{
    if (!model) {
        co_return false;
    }
    try {
        auto toggling = model->toggleLowBatteryEmail();
        co_return co_await toggling;
    } catch (...) {
        co_return false;
    }
}

} // namespace

FobDetailView::FobDetailView(
    std::shared_ptr<Fob> fob, std::shared_ptr<User> user, const KeysScreensServices& services, QWidget* parent)
    : QWidget(parent)
    , m_fob(std::move(fob))
    , m_user(std::move(user))
    , m_viewModel(new FobDetailViewModel(m_user, m_fob, services.networkClient, services.userStore, this))
{
    setObjectName(QStringLiteral("fobDetailView"));
    const QPointer<FobDetailViewModel> model(m_viewModel);
    const std::weak_ptr<User> weakUser = m_user;
    m_lowBatteryEmail = new ConditionalToggle(
        QStringLiteral("Low Battery Email"),
        [weakUser] {
            const auto owner = weakUser.lock();
            return owner && owner->appCanSendEmails();
        },
        [](bool) {
            // The model flips the account's flag itself once the service took the change.
        },
        [model](bool) { return askToToggle(model); }, colorOf(ColorName::qmPrimaryColor));
    m_lowBatteryEmail->setObjectName(QStringLiteral("lowBatteryEmail"));
    m_lowBatteryEmail->setContentsMargins(8, 4, 8, 4);
    m_lowBatteryEmail->toggle()->setAccessibleName(QStringLiteral("Low Battery Email"));
    auto* firmwareRow = new ListRowView(QStringLiteral("Firmware Version"), QString());
    firmwareRow->setObjectName(QStringLiteral("firmwareVersionRow"));
    auto* batteryRow = new ListRowView(QStringLiteral("Battery"), QString());
    batteryRow->setObjectName(QStringLiteral("batteryRow"));
    m_firmware = firmwareRow->findChild<QLabel*>(QStringLiteral("rowDetail"));
    m_battery = batteryRow->findChild<QLabel*>(QStringLiteral("rowDetail"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lowBatteryEmail);
    layout->addWidget(firmwareRow);
    layout->addWidget(batteryRow);
    // Its rows are rows of the key detail's section: lines between them as between the section's own.
    RowSeparators::drawBetweenRows(this);
    connect(m_user.get(), &User::appCanSendEmailsChanged, m_lowBatteryEmail, &ConditionalToggle::refresh);
    connect(m_fob.get(), &Fob::batteryStatusChanged, this, &FobDetailView::refresh);
    connect(m_fob.get(), &Fob::peripheralChanged, this, &FobDetailView::refresh);
    refresh();
}

void FobDetailView::refresh()
{
    m_firmware->setText(QString::number(m_fob->firmwareVersion().rawValue()));
    m_battery->setText(m_fob->batteryLevelLabel());
    m_lowBatteryEmail->refresh();
}

} // namespace quillmar
