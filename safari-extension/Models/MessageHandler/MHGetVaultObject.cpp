#include "safari-extension/Models/MessageHandler/MHGetVaultObject.h"

#include <algorithm>
#include <vector>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMUtils.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

static const QMLogger& lookupLog()
{
    return QMLogger::autofill();
}

void MHGetVaultObject::execute()
{
    if (!background) {
        return;
    }
    if (background->processPageAfterSubmitLock.contains(tab->tabId())) {
        sendResponse(QJsonValue(false));
        return;
    }
    if (background->websocket && background->websocket->authenticated()) {
        requestCredentials();
        return;
    }
    sendResponse(QJsonObject());
}

void MHGetVaultObject::requestCredentials()
{
    if (!background) {
        return;
    }
    const QJsonValue entries = JSONValue::member(request, Wire::Data.toString());
    lookupLog().debug(u"Requesting data for: %{public}d entries", { int(entries.toArray().size()) });
    const QString tabId = tab->tabId();
    QString url;
    for (const QJsonValue& entry : entries.toArray()) {
        if (JSONValue::textValue(JSONValue::member(entry, "type")) == u"credWeb") {
            url = JSONValue::textValue(JSONValue::member(entry, Wire::Url.toString()));
            background->usernameSubmittedOnPreviousPage.remove(tabId);
            break;
        }
    }
    background->oneTimeAuth.remove(tabId);
    if (!background->websocket) {
        return;
    }
    const QJsonObject message { { Wire::Command.toString(), Wire::GetVaultObject.toString() },
        { Wire::Data.toString(), entries.isUndefined() ? QJsonValue(QJsonValue::Null) : entries } };
    auto self = std::static_pointer_cast<MHGetVaultObject>(shared_from_this());
    background->websocket->send(
        message, [self, url](const QJsonValue& answer) { self->handleCredentials(answer, url); });
}

void MHGetVaultObject::handleCredentials(const QJsonValue& answer, const QString& url)
{
    const QJsonValue data = JSONValue::member(answer, Wire::Data.toString());
    if (!data.isObject() || !data.toObject().contains("credentials")) {
        sendResponse(data);
        return;
    }
    lookupLog().debug(u"Got credentials for %{private}@", { url });
    QJsonObject object = data.toObject();
    QJsonArray front;
    QJsonArray back;
    for (const QJsonValue& value : object.value("credentials").toArray()) {
        QJsonObject credential = value.toObject();
        QJsonValue usages = credential.value("usages");
        const bool fits = background && background->utils ? background->utils->filterUsages(usages, url) : false;
        credential.insert("usages", usages);
        credential.insert("usageCount", credentialUsageCount(credential));
        (fits ? front : back).append(credential);
    }
    QJsonArray sorted = sortCredentials(front);
    for (const QJsonValue& credential : sortCredentials(back)) {
        sorted.append(credential);
    }
    object.insert("credentials", sorted);
    sendResponse(object);
}

QJsonArray MHGetVaultObject::sortCredentials(QJsonArray credentials)
{
    if (credentials.isEmpty()) {
        return credentials;
    }
    std::vector<QJsonObject> list;
    list.reserve(credentials.size());
    for (const QJsonValue& value : credentials) {
        QJsonObject credential = value.toObject();
        if (!credential.contains("our")) {
            credential.insert("our", sharingPermissions(credential));
        }
        list.push_back(std::move(credential));
    }
    std::stable_sort(
        list.begin(), list.end(), [this](const QJsonObject& a, const QJsonObject& b) { return isOrderedBefore(a, b); });
    QJsonArray result;
    for (const QJsonObject& credential : list) {
        result.append(credential);
    }
    return result;
}

bool MHGetVaultObject::isOrderedBefore(const QJsonObject& a, const QJsonObject& b) const
{
    const qint64 permissionA = JSONValue::integerValue(JSONValue::member(a.value("our"), "permission"));
    const qint64 permissionB = JSONValue::integerValue(JSONValue::member(b.value("our"), "permission"));
    if (permissionA != permissionB) {
        return permissionA > permissionB;
    }
    const qint64 countA = JSONValue::integerValue(a.value("usageCount"));
    const qint64 countB = JSONValue::integerValue(b.value("usageCount"));
    if (countA != countB) {
        return countA > countB;
    }
    const QString nameA = JSONValue::textValue(a.value("username")).normalized(QString::NormalizationForm_C);
    const QString nameB = JSONValue::textValue(b.value("username")).normalized(QString::NormalizationForm_C);
    if (nameA == nameB) {
        return false;
    }
    // By code point. UTF-16 order is the same but for surrogates (above the basic plane), which sort
    // below U+E000..U+FFFF there and above them by code point.
    const auto mismatch = std::mismatch(nameA.cbegin(), nameA.cend(), nameB.cbegin(), nameB.cend());
    if (mismatch.first == nameA.cend()) {
        return true;
    }
    if (mismatch.second == nameB.cend()) {
        return false;
    }
    const auto rank = [](QChar c) { return c.isSurrogate() ? 0x10000 + c.unicode() : c.unicode(); };
    return rank(*mismatch.first) < rank(*mismatch.second);
}

qint64 MHGetVaultObject::credentialUsageCount(const QJsonObject& credential) const
{
    for (const QJsonValue& meta : credential.value("meta").toArray()) {
        if (JSONValue::member(meta, "type") == QJsonValue(QStringLiteral("usageCount"))) {
            return JSONValue::integerValue(
                JSONValue::member(JSONValue::member(meta, Wire::Data.toString()), "counter"));
        }
    }
    return 0;
}

QJsonObject MHGetVaultObject::sharingPermissions(QJsonObject& credential)
{
    if (!background) {
        return {};
    }
    QJsonObject our { { "permission", 0 }, { "userId", "" }, { "email", "" } };
    const QJsonArray users = credential.value("users").toArray();
    const QJsonObject accounts = background->websocket ? background->websocket->accountsJSON() : QJsonObject();
    if (!m_ownerLevel) {
        m_ownerLevel = ownerLevel();
    }
    const qint64 owner = *m_ownerLevel;
    for (const QJsonValue& member : users) {
        const qint64 permission = JSONValue::integerValue(JSONValue::member(member, "permission"));
        if (background->websocket
            && accounts.contains(JSONValue::textValue(JSONValue::member(member, "email")).toLower())
            && JSONValue::integerValue(our.value("permission")) < permission) {
            for (const char* name : { "permission", "userId", "email" }) {
                const QJsonValue value = JSONValue::member(member, QString::fromLatin1(name));
                if (!value.isUndefined()) {
                    our.insert(QString::fromLatin1(name), value);
                }
            }
        }
        if (permission == owner) {
            credential.insert("owner", member);
        }
    }
    credential.insert("users", users);
    return our;
}

qint64 MHGetVaultObject::ownerLevel() const
{
    if (!background) {
        return 0;
    }
    return JSONValue::integerValue(JSONValue::member(
        JSONValue::member(JSONValue::member(background->resourceJSON(QMUtils::JSONFile::Constants), "CredSharing"),
            "PermissionLevel"),
        "Owner"));
}

} // namespace quillmar::safari
