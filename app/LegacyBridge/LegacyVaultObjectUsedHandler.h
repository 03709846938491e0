#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

class Clock;
class NetworkingClient;
class Pasteboard;
class UserStore;

// "vault-object-used": a browser filled an item in. The use is recorded in the item's history and
// saved, "website_login" is reported for the page, and an item with a one-time password leaves its
// current code on the clipboard for the page's next field. Nothing is ever answered: a failure is
// only logged.
class LegacyVaultObjectUsedHandler final : public LegacyWebSocketRequestHandler {
public:
    struct Application {
        // Required, though what kind of program it names does not matter here.
        QString type;
        QString name;
        std::optional<QString> url;

        static constexpr auto fields()
        {
            return std::tuple { json::Field { u"type", &Application::type },
                json::Field { u"name", &Application::name }, json::Field { u"url", &Application::url } };
        }
    };

    struct Body {
        QDateTime timestamp;
        Application application;
        VaultObjectId credId;
        UserId userId;

        static constexpr auto fields()
        {
            return std::tuple { json::Field { u"timestamp", &Body::timestamp },
                json::Field { u"application", &Body::application }, json::Field { u"credId", &Body::credId },
                json::Field { u"userId", &Body::userId } };
        }
    };

    // Read as the web service's answers are: snake-case keys match, dates are milliseconds since 1970.
    struct Request {
        Body data;

        static constexpr auto fields() { return std::tuple { json::Field { u"data", &Request::data } }; }
    };

    // Without a pasteboard no code is copied.
    LegacyVaultObjectUsedHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> eventClient,
        std::shared_ptr<Pasteboard> pasteboard, Clock& clock);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    QCoro::Task<> record(QByteArray data);

    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<NetworkingClient> m_eventClient;
    std::shared_ptr<Pasteboard> m_pasteboard;
    Clock& m_clock;
};

} // namespace quillmar
