#include "app/LegacyBridge/SendToAPIHandler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/BuildInfo.h"
#include "core/Foundation/DecodingError.h"
#include "core/Networking/APIError.h"
#include "core/Networking/NetworkingClient.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

// The endpoint an extension names, and where the web service has it.
constexpr std::pair<QStringView, QStringView> Endpoints[] = {
    { u"report-website", u"report-website" },
    { u"submit-exception", u"website-exceptions/update" },
};

QString endpointPath(const QJsonObject& frame)
{
    const QString name = BridgeCredentialRecords::textField(frame, QStringLiteral("endpoint"));
    for (const auto& [wire, path] : Endpoints) {
        if (wire == name) {
            return path.toString();
        }
    }
    throw DecodingError::dataCorrupted({ QStringLiteral("endpoint") }, QStringLiteral("Unknown endpoint"));
}

// The web service's answer passed on as the text it is; bytes that are not UTF-8 read as U+FFFD.
class RelayedAnswer final : public LegacyWebSocketResponseProtocol {
public:
    explicit RelayedAnswer(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    std::optional<QString> messageText() const override { return QString::fromUtf8(m_bytes); }

private:
    QByteArray m_bytes;
};

} // namespace

SendToAPIHandler::SendToAPIHandler(
    std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> networkClient)
    : m_userStore(std::move(userStore))
    , m_networkClient(std::move(networkClient))
{
}

QCoro::Task<LegacyMessages> SendToAPIHandler::handle(QByteArray data)
{
    const QJsonObject frame = BridgeCredentialRecords::payloadObject(data);
    const QString path = endpointPath(frame);
    const LegacyMessages refused { LegacyWebSocketResponse::status(WebSocketError(WebSocketErrorCode::error)) };

    const QJsonValue given = frame.value(QStringLiteral("data"));
    const std::shared_ptr<User> user = m_userStore ? m_userStore->activeUser() : nullptr;
    if (!given.isObject() || !user || !m_networkClient) {
        co_return refused;
    }
    QJsonObject body = given.toObject();
    body.insert(QStringLiteral("userId"), user->id().uuidString());
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    const std::optional<VaultSessionId> session = manager ? manager->sessionId() : std::nullopt;
    if (session) {
        body.insert(QStringLiteral("token"), session->uuidString());
    } else {
        body.remove(QStringLiteral("token"));
    }
    if (const std::optional<QString> version = BuildInfo::bundleVersion()) {
        body.insert(QStringLiteral("platformVersion"), *version);
    } else {
        body.remove(QStringLiteral("platformVersion"));
    }

    // Held across the wait: the handler's client may be let go of while the request runs.
    const std::shared_ptr<NetworkingClient> client = m_networkClient;
    auto sending = client->makeRequest(NetworkPath::api(path), HTTPMethod::post,
        QJsonDocument(body).toJson(QJsonDocument::Compact), ExpectedError::of<APIError>(), APICredential::none, 3);
    const QByteArray answer = co_await sending;
    co_return LegacyMessages { std::make_shared<RelayedAnswer>(answer) };
}

} // namespace quillmar
