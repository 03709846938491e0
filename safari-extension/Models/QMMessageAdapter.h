#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QJsonValue>
#include <QString>

namespace quillmar::safari {

class QMTabInterface;

// Wraps messages for pages in their envelope {"actualMessage", "messageID"}, keeps the callbacks that
// wait for a page's reply, and unwraps what pages send.
class QMMessageAdapter {
public:
    using ResponseCallback = std::function<void(const std::optional<QJsonValue>&)>;
    // Makes the identifier of a request that waits for a reply; a random upper-case UUID by default.
    using IdSource = std::function<QString()>;

    explicit QMMessageAdapter(QJsonValue defaultMessage, IdSource ids = {});

    const QJsonValue& defaultMessage() const { return m_defaultMessage; }

    // The request a page message carries, for the background to handle; a reply to one of ours goes
    // to its callback instead, and the default message is handed on.
    QJsonValue handlePageMessage(const QJsonValue& userInfo);
    void sendToPage(const QJsonValue& message, QMTabInterface& tab, ResponseCallback callback);
    void sendToPage(const QJsonValue& message, QMTabInterface& tab) { sendToPage(message, tab, {}); }
    // The callback that answers the page's request `messageID`; does nothing for an empty one.
    ResponseCallback makeResponseCallback(std::shared_ptr<QMTabInterface> tab, const QString& messageID);
    void sendResponse(const std::optional<QJsonValue>& reply, const QString& messageID, QMTabInterface& tab);

    // A closed tab's page will never answer: its waiting callbacks are dropped.
    void forgetTab(const QString& tabId);
    int pendingCallbacks() const { return int(m_responseCallbacks.size()); }

private:
    struct Pending {
        QString tabId;
        ResponseCallback callback;
    };

    QJsonValue m_defaultMessage;
    IdSource m_ids;
    QHash<QString, Pending> m_responseCallbacks;
};

} // namespace quillmar::safari
