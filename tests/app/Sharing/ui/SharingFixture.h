#pragma once

#include <memory>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include "app/MainWindow/ui/ItemDetailPane.h"
#include "app/Sharing/GroupShareService.h"
#include "app/Sharing/SharingServices.h"
#include "base/LogStore.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/Pasteboard.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SignedInVault.h"
#include "tests/support/demo/FakeAccountService.h"

namespace quillmar::test {

inline const UserId ShareAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
inline const UserId ShareBob = *UserId::fromString(u"1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
inline const UserId ShareCarol = *UserId::fromString(u"2d8a3c6a-4e5f-4a71-8bcd-2e3f4a5b6c7d");
inline const UserId ShareDave = *UserId::fromString(u"3e9b4d7b-5f60-4b82-9cde-3f4a5b6c7d8e");

// Ann signed in against the fake web service (vault, accounts), with Bob, Carol ("alice") and Dave
// as other accounts; the sharing screens' services as the program gives them; every banner recorded.
class SharingFixture {
public:
    SharingFixture()
        : m_vault(std::make_unique<SignedInVault>())
        , m_accounts(std::make_unique<FakeAccountService>(m_vault->service(), &m_vault->vault()))
    {
        LogStore::shared().clear();
        ann = m_vault->signIn(ShareAnn, u"ann@example.com"_qs, u"Ann"_qs);
        vault().addAccount(ShareBob, u"bob@example.com"_qs, u"Bob"_qs, 2);
        vault().addAccount(ShareCarol, u"carol@example.com"_qs, u"alice"_qs, 2);
        vault().addAccount(ShareDave, u"dave@example.com"_qs, u"Dave"_qs, 2);
        for (const auto& [id, email, name] : { std::tuple { ShareAnn, u"ann@example.com"_qs, u"Ann"_qs },
                 std::tuple { ShareBob, u"bob@example.com"_qs, u"Bob"_qs },
                 std::tuple { ShareCarol, u"carol@example.com"_qs, u"alice"_qs },
                 std::tuple { ShareDave, u"dave@example.com"_qs, u"Dave"_qs } }) {
            m_accounts->addAccount(id, email, name, u"pw"_qs);
        }
        services.accounts = std::make_shared<AuthenticationClient>(m_vault->client());
        services.networkClient = m_vault->client();
        services.groupShare = std::make_shared<GroupShareService>(m_vault->signedKeys(), m_vault->client());
        m_pasteboard = std::make_unique<Pasteboard>(m_clipboard, m_clock);
        m_bannerToken = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), &m_context, [this](const Notification& notification) {
                banners.append(notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>());
            });
    }

    ~SharingFixture() { m_bannerToken.cancel(); }

    FakeVault& vault() { return m_vault->vault(); }
    SignedInVault& signedIn() { return *m_vault; }
    std::shared_ptr<VaultSessionManager> manager() const { return m_vault->managerOf(*ann); }

    QJsonObject login(const QString& username) const
    {
        return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", "pw" },
            { "usages",
                QJsonArray { QJsonObject {
                    { "type", "credWeb" }, { "url", QStringLiteral("https://%1.example.com").arg(username) } } } } };
    }

    // Ann's item as the loaded vault holds it.
    std::shared_ptr<VaultObject> loaded(const VaultObjectId& credId)
    {
        for (const auto& object : await(manager()->reloadAllVaultObject())) {
            if (object->credId() == credId) {
                return object;
            }
        }
        return nullptr;
    }

    std::unique_ptr<ItemDetailPane> paneOf(const std::shared_ptr<VaultObject>& object)
    {
        ItemDetailPane::Services pane;
        pane.model.notifications = &m_vault->notifications();
        pane.model.settings = std::make_shared<platform::MemorySettingsStore>(u"pane"_qs);
        pane.model.makeBiometric = [] { return nullptr; };
        pane.model.eventClient = m_vault->client();
        pane.detail.model.settings = pane.model.settings;
        pane.detail.model.makeBiometric = pane.model.makeBiometric;
        pane.detail.pasteboard = m_pasteboard.get();
        pane.detail.clipboard = &m_clipboard;
        pane.detail.clock = &m_clock;
        pane.detail.notifications = &m_vault->notifications();
        pane.detail.openURL = [](const QUrl&) {};
        pane.sharing = services;
        auto made = std::make_unique<ItemDetailPane>(object, ann, pane);
        made->resize(520, 640);
        return made;
    }

    // The events reported so far, by name.
    QStringList events() const
    {
        QStringList names;
        for (const auto& request : m_vault->service().requestsTo(u"/api/log-event"_qs)) {
            names.append(request.json().value(u"event"_qs).toString());
        }
        return names;
    }

    QStringList bannerTexts() const
    {
        QStringList texts;
        for (const BannerData& banner : banners) {
            texts.append(banner.title + u" / "_qs + banner.detail);
        }
        return texts;
    }

    // Ann's item's users entry for `userId`, as the item lists it.
    QList<VaultUser> entriesOf(const VaultObject& object, const UserId& userId) const
    {
        QList<VaultUser> entries;
        for (const VaultUser& user : object.users()) {
            if (user.userId() == userId) {
                entries.append(user);
            }
        }
        return entries;
    }

    std::shared_ptr<User> ann;
    SharingServices services;
    QList<BannerData> banners;

private:
    std::unique_ptr<SignedInVault> m_vault;
    std::unique_ptr<FakeAccountService> m_accounts;
    platform::MemoryClipboard m_clipboard;
    ManualClock m_clock;
    std::unique_ptr<Pasteboard> m_pasteboard;
    QObject m_context;
    ObservationToken m_bannerToken;
};

} // namespace quillmar::test
