#include "safari-extension/host/PageScript.h"

#include "core/Foundation/Clock.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

PageScript::PageScript(platform::MemorySafari& safari, Clock& clock, QString page, QObject* parent)
    : QObject(parent)
    , m_safari(safari)
    , m_page(std::move(page))
{
    connect(&m_safari, &platform::MemorySafari::dispatched, this, &PageScript::onDispatched);
    m_poll = clock.createTimer(this);
    m_poll->setInterval(std::chrono::milliseconds(PollIntervalMs));
    connect(m_poll, &Timer::timeout, this, [this] {
        post({ { Wire::MessageID.toString(), Wire::PollMessages.toString() }, { Wire::TabId.toString(), m_tabId },
            { Wire::Index.toString(), m_index } });
    });
    m_poll->start();
    post({ { Wire::Message.toString(), Wire::ContentScriptLoaded.toString() } });
}

void PageScript::send(const QJsonObject& message, const QString& messageID)
{
    post({ { Wire::MessageID.toString(), messageID }, { Wire::TabId.toString(), m_tabId },
        { Wire::Index.toString(), m_index },
        { Wire::ActualMessage.toString(), JSONValue::prettyText(message).value_or(QString()) } });
}

void PageScript::stop()
{
    m_stopped = true;
    m_poll->stop();
}

void PageScript::onDispatched(const QString& page, const QString& name, const QJsonObject& userInfo)
{
    if (page != m_page || m_stopped) {
        return;
    }
    const QString messageID = userInfo.value(Wire::MessageID).toString();
    if (name == Wire::MessageName && messageID == Wire::SetId) {
        m_tabId = userInfo.value(Wire::TabId).toString();
        m_index = JSONValue::integerValue(userInfo.value(Wire::Index));
        Q_EMIT identified(m_tabId, m_index);
        post({ { Wire::MessageID.toString(), Wire::SetIdResponse.toString() }, { Wire::TabId.toString(), m_tabId },
            { Wire::Index.toString(), m_index } });
        return;
    }
    if (name == Wire::MessageName && messageID == Wire::GetId) {
        post({ { Wire::MessageID.toString(), Wire::GetIdResponse.toString() }, { Wire::TabId.toString(), m_tabId } });
        return;
    }
    Q_EMIT received(name, userInfo);
}

void PageScript::post(const QJsonObject& userInfo)
{
    // A page's script answers on its own turn, never inside the browser's call.
    QMetaObject::invokeMethod(
        this,
        [this, userInfo] {
            if (!m_stopped) {
                m_safari.postMessage(m_page, Wire::MessageName.toString(), userInfo);
            }
        },
        Qt::QueuedConnection);
}

} // namespace quillmar::safari
