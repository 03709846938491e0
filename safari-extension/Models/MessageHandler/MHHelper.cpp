#include "safari-extension/Models/MessageHandler/MHHelper.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/MessageHandler/MHAuthVaultPassword.h"
#include "safari-extension/Models/MessageHandler/MHCacheNextPageData.h"
#include "safari-extension/Models/MessageHandler/MHClearURLLocks.h"
#include "safari-extension/Models/MessageHandler/MHContentLoaded.h"
#include "safari-extension/Models/MessageHandler/MHDelayedProccessPageAfterSubmit.h"
#include "safari-extension/Models/MessageHandler/MHEmulateKeyboard.h"
#include "safari-extension/Models/MessageHandler/MHGetVaultObject.h"
#include "safari-extension/Models/MessageHandler/MHInterface.h"
#include "safari-extension/Models/MessageHandler/MHOpenURL.h"
#include "safari-extension/Models/MessageHandler/MHProcessPageAfterSubmitResponse.h"
#include "safari-extension/Models/MessageHandler/MHRequestContentStart.h"
#include "safari-extension/Models/MessageHandler/MHRequestPopupMessage.h"
#include "safari-extension/Models/MessageHandler/MHStartTyping.h"
#include "safari-extension/Models/MessageHandler/MHStopTyping.h"
#include "safari-extension/Models/MessageHandler/MHWSCommand.h"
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

} // namespace

std::shared_ptr<MHInterface> MHHelper::makeHandler(QMBackground* background, const QJsonValue& request,
    std::shared_ptr<QMTabInterface> tab, const QString& command, QMMessageAdapter::ResponseCallback sendResponse)
{
    using Maker = std::shared_ptr<MHInterface> (*)(QMBackground*, const QJsonValue&, std::shared_ptr<QMTabInterface>,
        const QString&, QMMessageAdapter::ResponseCallback);
    static const std::pair<QStringView, Maker> table[] = {
        { Wire::ContentLoaded, &make<MHContentLoaded> },
        { Wire::RequestContentStart, &make<MHRequestContentStart> },
        { Wire::CacheNextPageData, &make<MHCacheNextPageData> },
        { Wire::GetVaultObject, &make<MHGetVaultObject> },
        { Wire::ClearUrlLocks, &make<MHClearURLLocks> },
        { Wire::DelayedProcessPageAfterSubmit, &make<MHDelayedProccessPageAfterSubmit> },
        { Wire::ProcessPageAfterSubmitResponse, &make<MHProcessPageAfterSubmitResponse> },
        { Wire::AuthVaultPassword, &make<MHAuthVaultPassword> },
        { Wire::StartTyping, &make<MHStartTyping> },
        { Wire::EmulateKeyboard, &make<MHEmulateKeyboard> },
        { Wire::StopTyping, &make<MHStopTyping> },
        { Wire::WsCommand, &make<MHWSCommand> },
    };
    for (const auto& [name, maker] : table) {
        if (command == name) {
            return maker(background, request, std::move(tab), command, std::move(sendResponse));
        }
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
    if (!mayForward(forwarded)) {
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

bool MHHelper::mayForward(const QString& command)
{
    static const QStringView allowed[] = { Wire::SaveVaultObjectP2, Wire::SendToApi, Wire::OpenApp };
    return std::find(std::begin(allowed), std::end(allowed), command) != std::end(allowed);
}

} // namespace quillmar::safari
