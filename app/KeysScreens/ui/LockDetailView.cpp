#include "app/KeysScreens/ui/LockDetailView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/KeysScreens/KeysScreensKeys.h"
#include "app/KeysScreens/LockDetailViewModel.h"
#include "app/KeysScreens/ui/DeleteLockableView.h"
#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "app/Shell/ui/QMSheet.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ListRowLongDetailView.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/SectionFooterButton.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/SwitchToggle.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

LockDetailView::LockDetailView(std::shared_ptr<User> user, std::shared_ptr<Lock> lock,
    std::function<void()> lockDeleted, AppManager& appManager, KeysScreensServices services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_lock(std::move(lock))
    , m_lockDeleted(std::move(lockDeleted))
    , m_appManager(appManager)
    , m_services(std::move(services))
    , m_viewModel(new LockDetailViewModel(m_lock, m_services, this))
{
    setObjectName(QStringLiteral("lockDetailView"));
    QMForm* form = KeysScreensWidgets::detailForm(this);
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);

    // The title at the leading edge, the switch at the trailing one in the main window's tint.
    m_enabled = new SwitchToggle(colorOf(ColorName::qmPrimaryColor));
    m_enabled->setObjectName(QStringLiteral("lockEnabledSwitch"));
    m_enabled->setAccessibleName(QStringLiteral("Enabled"));
    auto* enabledRow = new QWidget;
    auto* enabledLayout = new QHBoxLayout(enabledRow);
    enabledLayout->setContentsMargins(8, 4, 8, 4);
    auto* enabledTitle = new QLabel(QStringLiteral("Enabled"), enabledRow);
    enabledTitle->setObjectName(QStringLiteral("rowTitle"));
    enabledTitle->setBuddy(m_enabled);
    enabledLayout->addWidget(enabledTitle);
    enabledLayout->addStretch(1);
    enabledLayout->addWidget(m_enabled);
    const std::weak_ptr<Lock> weakLock = m_lock;
    connect(m_enabled, &QCheckBox::clicked, this, [weakLock](bool enabled) {
        if (const auto shown = weakLock.lock()) {
            shown->setIsEnabled(enabled);
        }
    });
    rowsLayout->addWidget(enabledRow);

    auto* statusRow = new ListRowView(QStringLiteral("Status"), m_lock->statusLabel());
    statusRow->setObjectName(QStringLiteral("statusRow"));
    m_status = statusRow->findChild<QLabel*>(QStringLiteral("rowDetail"));
    rowsLayout->addWidget(statusRow);
    auto* serialRow = new ListRowView(QStringLiteral("Serial Number"), m_lock->serialNumber().text());
    serialRow->setObjectName(QStringLiteral("serialNumberRow"));
    rowsLayout->addWidget(serialRow);
    auto* idRow = new ListRowLongDetailView(QStringLiteral("Lock ID"), m_lock->id().uuidString().toLower());
    idRow->setObjectName(QStringLiteral("lockIdRow"));
    rowsLayout->addWidget(idRow);
    form->addSection(new QMSection(rows, nullptr, nullptr));

    QPushButton* remove
        = KeysScreensWidgets::deleteButton(QStringLiteral("Delete This lock"), QStringLiteral("deleteLockButton"));
    connect(remove, &QPushButton::clicked, this, &LockDetailView::presentDelete);
    form->addSection(new SectionFooterButton(remove, ButtonRole::destructive));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    KeyChanges::onLockChanged(*m_lock, this, [this] { refresh(); });
    connect(m_lock.get(), &Lock::isEnabledChanged, this, [this] {
        m_viewModel->lockEnabledChanged();
        // The stored users keep the switch's position over a restart.
        if (m_services.userStore) {
            m_services.userStore->saveUsers();
        }
    });
    if (m_services.center) {
        for (const QStringView name :
            { KeysScreensNotifications::allKeysEnabled, GeoFenceMonitorKeys::didUpdateRegion }) {
            m_observations.push_back(
                m_services.center->observe(name.toString(), this, [this](const Notification&) { refresh(); }));
        }
    }
    refresh();
}

LockDetailView::~LockDetailView()
{
    if (m_deleteSheet) {
        m_deleteSheet->dismiss();
    }
}

void LockDetailView::refresh()
{
    setWindowTitle(m_lock->name());
    m_enabled->setChecked(m_lock->isEnabled());
    m_enabled->setEnabled(!m_viewModel->isEnabledSwitchDisabled());
    m_status->setText(m_lock->statusLabel());
}

void LockDetailView::presentDelete()
{
    if (m_deleteSheet || !m_services.center || !m_services.clock) {
        return;
    }
    const QPointer<LockDetailView> self(this);
    auto* content = new DeleteLockableView(
        DeleteLockableView::Kind::lock, m_user, m_lock,
        [self] {
            if (self) {
                self->lockWasDeleted();
            }
        },
        m_appManager, m_services);
    m_deleteSheet = QMSheet::present(this, content, *m_services.center, *m_services.clock, m_services.opener);
    // Queued: the confirmation holds its window open until its action has returned.
    connect(
        content, &DeleteLockableView::dismissRequested, m_deleteSheet.data(), &SheetHost::close, Qt::QueuedConnection);
}

void LockDetailView::lockWasDeleted()
{
    const std::function<void()> deleted = m_lockDeleted;
    KeysScreensWidgets::dismissPage(this);
    if (deleted) {
        deleted();
    }
}

} // namespace quillmar
