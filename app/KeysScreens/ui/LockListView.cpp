#include "app/KeysScreens/ui/LockListView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/KeysScreens/KeysScreensKeys.h"
#include "app/KeysScreens/LockListViewModel.h"
#include "app/KeysScreens/ui/KeysScreensPages.h"
#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "app/KeysScreens/ui/LockListRowView.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/SwitchToggle.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/AddItemButton.h"
#include "core/DesignKit/ui/EmptyItemPlaceholderView.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/KeyDevices/Lock.h"

namespace quillmar {

LockListView::LockListView(
    std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_appManager(appManager)
    , m_services(std::move(services))
    , m_viewModel(new LockListViewModel(m_services, this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("lockListView"));
    setWindowTitle(QStringLiteral("Your Locks"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(m_user.get(), &User::locksChanged, this, &LockListView::rebuild);
    if (m_services.center) {
        for (const QStringView name :
            { KeysScreensNotifications::allKeysEnabled, GeoFenceMonitorKeys::didUpdateRegion }) {
            m_observations.push_back(
                m_services.center->observe(name.toString(), this, [this](const Notification&) { refresh(); }));
        }
    }
    rebuild();
}

QList<LockListRowView*> LockListView::rows() const
{
    return m_content ? m_content->findChildren<LockListRowView*>() : QList<LockListRowView*> {};
}

void LockListView::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    if (m_user->locks().isEmpty()) {
        auto* placeholder = new EmptyItemPlaceholderView(
            QStringLiteral("You don't have any locks"), QStringLiteral("Add Lock"), [this] { addLock(); });
        placeholder->setObjectName(QStringLiteral("noLocks"));
        KeysScreensWidgets::pressOnReturn(placeholder->addButton()->button());
        m_content = placeholder;
        m_layout->addWidget(m_content);
        return;
    }
    auto* form = new QMForm;

    auto* enableAll = new QWidget;
    auto* enableAllLayout = new QVBoxLayout(enableAll);
    auto* switchRow = new QHBoxLayout;
    m_enableAllTitle = new QLabel(QStringLiteral("Enable All"));
    m_enableAllTitle->setFont(fontFor(FontStyle::bold, font()));
    m_enableAll = new SwitchToggle(colorOf(ColorName::qmPrimaryColor));
    m_enableAll->setObjectName(QStringLiteral("enableAllSwitch"));
    m_enableAll->setAccessibleName(QStringLiteral("Enable All"));
    m_enableAll->setFixedWidth(60);
    connect(m_enableAll, &QCheckBox::clicked, this, [this](bool enabled) {
        m_viewModel->setAllKeysEnabled(enabled);
        refresh();
    });
    switchRow->addWidget(m_enableAllTitle);
    switchRow->addStretch(1);
    switchRow->addWidget(m_enableAll);
    enableAllLayout->addLayout(switchRow);
    m_footnote = new Footnote(QStringLiteral("Quillmar Go is disabled because you're outside of safe locations."));
    m_footnote->setObjectName(QStringLiteral("outsideSafeLocations"));
    enableAllLayout->addWidget(m_footnote);
    form->addSection(new QMSection(enableAll, nullptr, nullptr));

    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    for (const std::shared_ptr<Lock>& lock : m_user->locks()) {
        auto* row = new LockListRowView(lock, m_user, *m_viewModel);
        QPushButton* entry = KeysScreensWidgets::entryButton(row, row->shown().title);
        entry->setObjectName(QStringLiteral("lockEntry"));
        connect(entry, &QPushButton::clicked, this, [this, lock] {
            KeysScreensWidgets::pushPage(this, QVariant::fromValue(LockPage { lock }));
            Q_EMIT lockChosen(lock);
        });
        rowsLayout->addWidget(entry);
    }
    form->addSection(new QMSection(rows, nullptr, nullptr));

    auto* add = new AddItemButton(QStringLiteral("Add Lock"), [this] { addLock(); });
    add->button()->setObjectName(QStringLiteral("addLockButton"));
    add->button()->setAccessibleName(QStringLiteral("Add Lock"));
    KeysScreensWidgets::pressOnReturn(add->button());
    form->addSection(new QMSection(add, nullptr, nullptr, QMSectionStyle::list));
    m_content = form;
    m_layout->addWidget(m_content);
    refresh();
}

void LockListView::refresh()
{
    if (!m_enableAll) {
        return;
    }
    const bool outside = m_viewModel->isOutsideSafeLocations();
    m_enableAll->setChecked(m_viewModel->allKeysEnabled());
    m_enableAll->setEnabled(!outside);
    KeysScreensWidgets::setTextColor(m_enableAllTitle, colorOf(outside ? ColorName::secondary : ColorName::primary));
    m_footnote->setVisible(outside);
    for (LockListRowView* row : rows()) {
        row->refresh();
    }
}

void LockListView::addLock()
{
    m_appManager.openOnboarding(OnboardingType::addLock(m_user->email()));
}

} // namespace quillmar
