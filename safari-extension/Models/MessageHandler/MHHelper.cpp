#include "safari-extension/Models/MessageHandler/MHHelper.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/MessageHandler/MHInterface.h"
#include "safari-extension/Models/MessageHandler/MHOpenURL.h"
#include "safari-extension/Models/MessageHandler/MHRequestPopupMessage.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMLink.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

namespace {

template <typename Handler>
std::shared_ptr<MHInterface> make(QMBackground* background, const QJsonValue& request,
    std::shared_ptr<QMTabInterface> tab, const QString& command, QMMessageAdapter::ResponseCallback sendResponse)
{
    return std::make_shared<Handler>(background, request, std::move(tab), std::move(sendResponse), command);
}

// The names whose handlers come with the page-handler work; until then they get a handler that does
// nothing, so the page's messages are not bounced back to it.
bool hasPendingHandler(const QString& command)
{
    static const QStringView pending[]
        = { Wire::ContentLoaded, Wire::RequestContentStart, Wire::CacheNextPageData, Wire::GetVaultObject,
              Wire::ClearUrlLocks, Wire::DelayedProcessPageAfterSubmit, Wire::ProcessPageAfterSubmitResponse,
              Wire::AuthVaultPassword, Wire::StartTyping, Wire::EmulateKeyboard, Wire::StopTyping, Wire::WsCommand };
    return std::find(std::begin(pending), std::end(pending), command) != std::end(pending);
}

} // namespace

std::shared_ptr<MHInterface> MHHelper::makeHandler(QMBackground* background, const QJsonValue& request,
    std::shared_ptr<QMTabInterface> tab, const QString& command, QMMessageAdapter::ResponseCallback sendResponse)
{
    if (hasPendingHandler(command)) {
        return make<MHDummy>(background, request, std::move(tab), command, std::move(sendResponse));
    }
    if (command == Wire::RequestPopupMessage) {
        return make<MHRequestPopupMessage>(background, request, std::move(tab), command, std::move(sendResponse));
    }
    if (command == Wire::OpenUrl) {
        return make<MHOpenURL>(background, request, std::move(tab), command, std::move(sendResponse));
    }
    if (command == Wire::Ignore) {
        return make<MHIgnore>(background, request, std::move(tab), command, std::move(sendResponse));
    }
    if (forwardUnknown(background, request, tab, command, sendResponse)) {
        return make<MHDummy>(background, request, std::move(tab), command, std::move(sendResponse));
    }
    return nullptr;
}

bool MHHelper::forwardUnknown(QMBackground* background, const QJsonValue& request, std::shared_ptr<QMTabInterface> tab,
    const QString& command, QMMessageAdapter::ResponseCallback sendResponse)
{
    Q_UNUSED(tab);
    const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2 || words[0] != Wire::WsCommand) {
        return false;
    }
    const QString forwarded = words[1];
    // A page may reach only the application commands meant for it; anything else (reading the vault,
    // typing into windows) goes through its own handler and its checks.
    static const QStringView allowed[] = { Wire::SaveVaultObjectP2, Wire::SendToApi, Wire::OpenApp };
    if (std::find(std::begin(allowed), std::end(allowed), forwarded) == std::end(allowed)) {
        QMLogger::autofill().error(u"Refused to forward command: %{public}@", { forwarded });
        return true;
    }
    QMLogger::autofill().debug(u"Forward Command: %{public}@ to Websocket", { forwarded });
    QJsonObject message = request.toObject();
    message.insert(Wire::Command.toString(), forwarded);
    const bool wantsReply = words.size() >= 3 && words[2] == Wire::Callback;
    if (background && background->websocket) {
        QMLink::ReplyCallback callback;
        if (wantsReply) {
            callback = [sendResponse](const QJsonValue& reply) { sendResponse(reply); };
        }
        background->websocket->send(message, std::move(callback));
    }
    return true;
}

} // namespace quillmar::safari
