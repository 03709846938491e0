#include "safari-extension/Models/MessageHandler/MHProcessPageAfterSubmitResponse.h"

#include <QJsonArray>
#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMStorage.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMUtils.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

static const QMLogger& saveLog()
{
    return QMLogger::autofill();
}

// `target`'s member `name` set to `source`'s, when `source` has one (null included).
static void copyMember(QJsonObject& target, const QJsonValue& source, const QString& name)
{
    const QJsonValue value = JSONValue::member(source, name);
    if (!value.isUndefined()) {
        target.insert(name, value);
    }
}

void MHProcessPageAfterSubmitResponse::execute()
{
    if (!background) {
        return;
    }
    const QString tabId = tab->tabId();
    const std::shared_ptr<JSONWrapper> record = background->rememberPasswordData.value(tabId);
    if (!record) {
        return;
    }
    const QString pollId = JSONValue::textValue(JSONValue::member(record->data, "sendProcessPageAfterSubmitInterval"));
    const QJsonValue data = JSONValue::member(request, Wire::Data.toString());
    auto answered = background->processPageAfterSubmitLock.find(tabId);
    if (answered == background->processPageAfterSubmitLock.end()) {
        // The poll the page names; the one stopped is the tab's own.
        saveLog().debug(u"20192019: Clear interval %{public}@",
            { JSONValue::textValue(JSONValue::member(data, "sendProcessPageAfterSubmitInterval")) });
        background->stopTimer(pollId);
        return;
    }
    answered->insert(JSONValue::textValue(JSONValue::member(data, "connectedUrl")), true);

    const QStringList connected = background->urlsConnected.value(tabId);
    const QJsonArray fallback = JSONValue::member(data, "connectedFallback").toArray();
    bool check = true;
    if (!fallback.isEmpty()) {
        saveLog().debug(u"20192019: Received fallback data from %{private}@",
            { JSONValue::textValue(JSONValue::member(data, "connectedUrl")) });
        saveLog().debug(u"20192019: %{private}@", { JSONValue::redactedText(fallback) });
        if (fallback.size() < connected.size()) {
            check = false;
            saveLog().debug(u"20192019: %{private}@", { describeTable(background->urlsConnected) });
        } else {
            for (const QString& url : connected) {
                if (answered->contains(url)) {
                    continue;
                }
                const bool found = std::any_of(fallback.begin(), fallback.end(),
                    [&url](const QJsonValue& entry) { return JSONValue::textValue(entry) == url; });
                if (found) {
                    saveLog().debug(
                        u"20192019: Fallback triggered for specific url %{private}@ %{private}@ %{private}@",
                        { url, describeTable(background->urlsConnected), describeTable(*answered) });
                    answered->insert(url, true);
                }
            }
        }
    }
    saveLog().debug(u"After fallback check: %{public}@", { check });
    const bool waiting = check
        && (connected.isEmpty() || std::any_of(connected.begin(), connected.end(), [&answered](const QString& url) {
               return !answered->contains(url);
           }));
    // The maps hold the tab's page addresses: private in the stored log.
    saveLog().debug(u"20192019: Information for process-page-after-submit-response from tab %{public}@"
                    u"\nprocessPageAfterSubmitLock: %{private}@\nurlsConnected: %{private}@"
                    u"\nStill waiting for all scripts to respond: %{public}@\nprocessPageLocks: %{public}@",
        { tab->description(), describeTable(*answered), describeTable(background->urlsConnected), waiting,
            describeTable(background->processRememberPasswordLock) });
    if (waiting || background->processRememberPasswordLock.contains(tabId)) {
        return;
    }
    background->processRememberPasswordLock.insert(tabId, true);
    background->stopTimer(pollId);
    sendCreateOverlay(tabId);
}

void MHProcessPageAfterSubmitResponse::sendCreateOverlay(const QString& tabId)
{
    if (!background) {
        return;
    }
    m_record = background->rememberPasswordData.value(tabId);
    if (!m_record) {
        return;
    }
    saveLog().debug(u"20192019: Sending create-overlay command to %{public}@", { tab->description() });
    const QJsonObject data = m_record->data.toObject();
    saveLog().debug(u"20192019: Cleared sending interval  %{public}@",
        { JSONValue::textValue(data.value("sendProcessPageAfterSubmitInterval")) });
    // What the page submitted: private in the stored log.
    saveLog().debug(u"20192019: data: %{private}@", { JSONValue::redactedText(data) });
    if (data.contains("rememberPasswordOverride")) {
        if (background->messageAdapter) {
            background->messageAdapter->sendToPage(data.value("rememberPasswordOverride"), *tab);
        }
        endOffer();
        return;
    }
    if (!background->websocket) {
        endOffer();
        return;
    }
    const QJsonObject message { { Wire::Command.toString(), Wire::SaveVaultObjectP1.toString() },
        { Wire::Data.toString(), buildCredWebObject(CredWebObjectKind::save, m_record->data) } };
    auto self = std::static_pointer_cast<MHProcessPageAfterSubmitResponse>(shared_from_this());
    background->websocket->send(message, [self](const QJsonValue& reply) { self->handleSaveResponse(reply); });
}

void MHProcessPageAfterSubmitResponse::handleSaveResponse(const QJsonValue& reply)
{
    if (!background || !m_record) {
        return;
    }
    const QJsonValue answer = JSONValue::member(reply, Wire::Data.toString());
    const QJsonValue status = JSONValue::member(answer, "status");
    if (!(status.isDouble() || status.isBool()) || JSONValue::integerValue(status) != 0) {
        saveLog().error(u"20192019: ERROR IN P1: %{public}@", { JSONValue::textValue(status) });
        endOffer();
        return;
    }
    QJsonObject data = m_record->data.toObject();
    copyMember(data, answer, "credId");
    copyMember(data, answer, "userId");
    m_record->data = data;
    if (!JSONValue::textValue(data.value("credId")).isEmpty() && background->websocket) {
        background->websocket->send(
            QJsonObject { { Wire::Command.toString(), Wire::VaultObjectUsed.toString() },
                { Wire::Data.toString(), buildCredWebObject(CredWebObjectKind::used, m_record->data) } },
            {});
    }
    if (JSONValue::member(answer, "triggerOverlay") != QJsonValue(true)) {
        overlayInteracted(QJsonObject { { "animationComplete", true } });
        return;
    }
    copyMember(data, answer, "usernames");
    copyMember(data, answer, "askAssociate");
    QMLink* link = background->websocket;
    data.insert("accounts", link ? link->accountsInRangeJSON() : QJsonObject());
    const QJsonObject inRange = data.value("accounts").toObject();
    for (const QJsonValue& account : inRange) {
        saveLog().debug(u"20210309: Appending account: %{private}@", { JSONValue::redactedText(account) });
    }
    if (inRange.isEmpty()) {
        data.insert("accounts", link ? link->accountsJSON() : QJsonObject());
    } else if (inRange.size() == 1 && JSONValue::textValue(data.value("userId")).isEmpty()) {
        copyMember(data, *inRange.begin(), "userId");
        saveLog().debug(u"20210309: Added userId %{public}@", { JSONValue::textValue(data.value("userId")) });
    }
    // The accounts name their users: private; how many there are shows.
    saveLog().debug(u"20210309: Accounts: %{private}@ (%{public}d)",
        { JSONValue::redactedText(data.value("accounts")), int(data.value("accounts").toObject().size()) });
    const QJsonValue type
        = JSONValue::member(background->resourceJSON(QMUtils::JSONFile::Strings), "remember_password_type");
    if (!type.isUndefined()) {
        data.insert("type", type);
    }
    m_record->data = data;
    if (!background->messageAdapter) {
        endOffer();
        return;
    }
    auto self = std::static_pointer_cast<MHProcessPageAfterSubmitResponse>(shared_from_this());
    background->messageAdapter->sendToPage(
        QJsonObject { { Wire::Command.toString(), Wire::CreateOverlayRememberPassword.toString() },
            { Wire::Data.toString(), m_record->data } },
        *tab, [self](const std::optional<QJsonValue>& overlayAnswer) { self->handleOverlayAnswer(overlayAnswer); });
}

void MHProcessPageAfterSubmitResponse::handleOverlayAnswer(const std::optional<QJsonValue>& answer)
{
    if (answer) {
        overlayInteracted(*answer);
        return;
    }
    // The submitted data: private in the stored log.
    saveLog().debug(
        u"20192019: %{private}@", { m_record ? JSONValue::redactedText(m_record->data) : QStringLiteral("nil") });
    saveLog().debug(u"20192019: TABID: %{public}@", { tab->description() });
    overlayInteracted(QJsonObject { { "rememberPasswordNextPage", true },
        { Wire::Data.toString(), m_record ? m_record->data : QJsonValue(QJsonValue::Null) } });
}

void MHProcessPageAfterSubmitResponse::overlayInteracted(const QJsonValue& answer)
{
    if (!background) {
        return;
    }
    const QString tabId = tab->tabId();
    if (JSONValue::boolValue(JSONValue::member(answer, "rememberPasswordNextPage"))) {
        saveLog().debug(u"20192019: Page: %{public}@ Response: %{private}@",
            { tab->description(), JSONValue::redactedText(answer) });
        background->processRememberPasswordLock.remove(tabId);
        // The answering tab is the one whose next page must answer, whichever tab is in front.
        background->startProcessPageAfterSubmitInterval(tabId);
        return;
    }
    saveLog().debug(
        u"20192019: Remember Password Overlay interacted: %{private}@", { JSONValue::redactedText(answer) });
    if (!background->processRememberPasswordLock.contains(tabId)) {
        return;
    }
    endOffer();
    forceProcessSearchResults(tabId);
}

void MHProcessPageAfterSubmitResponse::endOffer()
{
    const QString tabId = tab->tabId();
    background->rememberPasswordData.remove(tabId);
    background->processPageAfterSubmitLock.remove(tabId);
    background->usernameSubmittedOnPreviousPage.remove(tabId);
    background->processRememberPasswordLock.remove(tabId);
    if (auto it = background->credSubmittedOnPreviousPage.find(tabId);
        it != background->credSubmittedOnPreviousPage.end() && it->isObject()) {
        QJsonObject credential = it->toObject();
        credential.insert("processed", true);
        *it = credential;
    }
}

void MHProcessPageAfterSubmitResponse::forceProcessSearchResults(const QString& tabId)
{
    if (!background || !background->messageAdapter) {
        return;
    }
    const QJsonValue options = background->storage ? background->storage->options() : QMStorage::defaultOptions();
    const QJsonObject data { { "storageOptions", options },
        { "credSubmittedOnPreviousPage", background->credSubmittedOnPreviousPage.value(tabId, QJsonObject()) } };
    background->messageAdapter->sendToPage(
        QJsonObject {
            { Wire::Command.toString(), Wire::ForceProcessSearchResults.toString() }, { Wire::Data.toString(), data } },
        *background->tabObject(tabId));
}

} // namespace quillmar::safari
