#include "safari-extension/Models/QMMessageAdapter.h"

#include <QJsonObject>
#include <QUuid>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

QMMessageAdapter::QMMessageAdapter(QJsonValue defaultMessage, IdSource ids)
    : m_defaultMessage(std::move(defaultMessage))
    , m_ids(std::move(ids))
{
    if (!m_ids) {
        m_ids = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); };
    }
}

QJsonValue QMMessageAdapter::handlePageMessage(const QJsonValue& userInfo)
{
    const QJsonValue actual
        = JSONValue::parse(JSONValue::textValue(JSONValue::member(userInfo, Wire::ActualMessage.toString())));
    const QString messageID = JSONValue::textValue(JSONValue::member(userInfo, Wire::MessageID.toString()));
    if (messageID.isEmpty()) {
        return actual;
    }
    if (auto it = m_responseCallbacks.find(messageID); it != m_responseCallbacks.end()) {
        const ResponseCallback callback = it->callback;
        m_responseCallbacks.erase(it);
        if (callback) {
            callback(actual);
        }
        return m_defaultMessage;
    }
    if (actual.isObject() && actual.toObject().contains(Wire::Command)) {
        return actual;
    }
    return m_defaultMessage;
}

void QMMessageAdapter::sendToPage(const QJsonValue& message, QMTabInterface& tab, ResponseCallback callback)
{
    QString messageID;
    if (callback) {
        messageID = m_ids();
        m_responseCallbacks.insert(messageID, Pending { tab.tabId(), std::move(callback) });
    }
    const QJsonObject envelope {
        { Wire::ActualMessage.toString(), JSONValue::prettyText(message).value_or(QString()) },
        { Wire::MessageID.toString(), messageID },
    };
    tab.send(QJsonValue(envelope));
}

QMMessageAdapter::ResponseCallback QMMessageAdapter::makeResponseCallback(
    std::shared_ptr<QMTabInterface> tab, const QString& messageID)
{
    QMLogger::autofill().debug(u"messageID: %{public}@", { messageID });
    if (messageID.isEmpty()) {
        return [](const std::optional<QJsonValue>&) {};
    }
    return [this, tab = std::move(tab), messageID](
               const std::optional<QJsonValue>& reply) { sendResponse(reply, messageID, *tab); };
}

void QMMessageAdapter::sendResponse(
    const std::optional<QJsonValue>& reply, const QString& messageID, QMTabInterface& tab)
{
    // A reply can carry a page's credentials: its data stays private, composed only while debug output is on.
    if (QMLogger::autofill().debugWanted()) {
        QMLogger::autofill().debug(u"Send Response invoked: %{public}@ data: %{private}@",
            { messageID, reply ? JSONValue::redactedText(*reply) : QStringLiteral("nil") });
    }
    const std::optional<QString> text = reply ? JSONValue::prettyText(*reply) : std::nullopt;
    const QJsonObject envelope {
        { Wire::ActualMessage.toString(), text.value_or(QStringLiteral("{}")) },
        { Wire::MessageID.toString(), messageID },
    };
    tab.send(QJsonValue(envelope));
}

void QMMessageAdapter::forgetTab(const QString& tabId)
{
    m_responseCallbacks.removeIf([&](const auto& entry) { return entry.value().tabId == tabId; });
}

} // namespace quillmar::safari
