#include "app/KeysScreens/ui/KeyListView.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/KeysScreens/ui/KeyListRowView.h"
#include "app/KeysScreens/ui/KeysScreensPages.h"
#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/Analytics/AppTracking.h"
#include "core/Analytics/ui/ViewTracking.h"
#include "core/DesignKit/ui/AddItemButton.h"
#include "core/DesignKit/ui/EmptyItemPlaceholderView.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/KeyDevices/Key.h"

namespace quillmar {

KeyListView::KeyListView(
    std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_appManager(appManager)
    , m_services(std::move(services))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("keyListView"));
    setWindowTitle(QStringLiteral("Your Keys"));
    if (m_services.tracker) {
        logPageView(this, *m_services.tracker, PageEvent::keysTab);
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(m_user.get(), &User::keysChanged, this, &KeyListView::rebuild);
    rebuild();
}

void KeyListView::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    if (m_user->keys().isEmpty()) {
        auto* placeholder = new EmptyItemPlaceholderView(
            QStringLiteral("You don't have any keys"), QStringLiteral("Add Key"), [this] { addKey(); });
        placeholder->setObjectName(QStringLiteral("noKeys"));
        KeysScreensWidgets::pressOnReturn(placeholder->addButton()->button());
        m_content = placeholder;
    } else {
        auto* form = new QMForm;
        auto* rows = new QWidget;
        auto* rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        for (const std::shared_ptr<Key>& key : m_user->keys()) {
            QPushButton* entry = KeysScreensWidgets::entryButton(new KeyListRowView(key), key->name());
            entry->setObjectName(QStringLiteral("keyEntry"));
            connect(key.get(), &Key::nameChanged, entry, [entry, key] { entry->setAccessibleName(key->name()); });
            connect(entry, &QPushButton::clicked, this, [this, key] {
                KeysScreensWidgets::pushPage(this, QVariant::fromValue(KeyPage { key }));
                Q_EMIT keyChosen(key);
            });
            rowsLayout->addWidget(entry);
        }
        form->addSection(new QMSection(rows, nullptr, nullptr));
        auto* add = new AddItemButton(QStringLiteral("Add Key"), [this] { addKey(); });
        add->button()->setObjectName(QStringLiteral("addKeyButton"));
        add->button()->setAccessibleName(QStringLiteral("Add Key"));
        KeysScreensWidgets::pressOnReturn(add->button());
        form->addSection(new QMSection(add, nullptr, nullptr, QMSectionStyle::list));
        m_content = form;
    }
    m_layout->addWidget(m_content);
}

void KeyListView::addKey()
{
    m_appManager.openOnboarding(OnboardingType::addKey(m_user->email()));
}

} // namespace quillmar
