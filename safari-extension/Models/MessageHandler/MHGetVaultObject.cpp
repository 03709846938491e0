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
    const QJsonArray list = entries.toArray();
    for (const QJsonValue& entry : list) {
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
    if (!data.isObject() || !data.toObject().contains(u"credentials")) {
        sendResponse(data);
        return;
    }
    lookupLog().debug(u"Got credentials for %{private}@", { url });
    QJsonObject object = data.toObject();
    std::vector<QJsonObject> front;
    std::vector<QJsonObject> back;
    const QJsonArray credentials = object.value(u"credentials").toArray();
    for (const QJsonValue& value : credentials) {
        QJsonObject credential = value.toObject();
        const QJsonValue received = credential.value(u"usages");
        QJsonValue usages = received;
        const bool fits = background && background->utils ? background->utils->filterUsages(usages, url) : false;
        if (usages != received) {
            credential.insert(u"usages", usages);
        }
        credential.insert(u"usageCount", credentialUsageCount(credential));
        (fits ? front : back).push_back(std::move(credential));
    }
    QJsonArray sorted;
    for (std::vector<QJsonObject>* group : { &front, &back }) {
        sortCredentials(*group);
        for (const QJsonObject& credential : *group) {
            sorted.append(credential);
        }
    }
    object.insert(u"credentials", sorted);
    sendResponse(object);
}

void MHGetVaultObject::sortCredentials(std::vector<QJsonObject>& credentials)
{
    if (credentials.empty()) {
        return;
    }
    struct Keyed {
        SortKey key;
        QJsonObject credential;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(credentials.size());
    for (QJsonObject& credential : credentials) {
        QJsonValue our = credential.value(u"our");
        if (our.isUndefined()) {
            our = sharingPermissions(credential);
            credential.insert(u"our", our);
        }
        keyed.push_back({ sortKey(credential, our), std::move(credential) });
    }
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return isOrderedBefore(a.key, b.key); });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        credentials[i] = std::move(keyed[i].credential);
    }
}

MHGetVaultObject::SortKey MHGetVaultObject::sortKey(const QJsonObject& credential, const QJsonValue& our)
{
    return { JSONValue::integerValue(our[u"permission"]), JSONValue::integerValue(credential.value(u"usageCount")),
        JSONValue::textValue(credential.value(u"username")).normalized(QString::NormalizationForm_C) };
}

bool MHGetVaultObject::isOrderedBefore(const QJsonObject& a, const QJsonObject& b)
{
    return isOrderedBefore(sortKey(a, a.value(u"our")), sortKey(b, b.value(u"our")));
}

bool MHGetVaultObject::isOrderedBefore(const SortKey& a, const SortKey& b)
{
    if (a.permission != b.permission) {
        return a.permission > b.permission;
    }
    if (a.usageCount != b.usageCount) {
        return a.usageCount > b.usageCount;
    }
    if (a.username == b.username) {
        return false;
    }
    // By code point. UTF-16 order is the same but for surrogates (above the basic plane), which sort
    // below U+E000..U+FFFF there and above them by code point.
    const auto mismatch = std::mismatch(a.username.cbegin(), a.username.cend(), b.username.cbegin(), b.username.cend());
    if (mismatch.first == a.username.cend()) {
        return true;
    }
    if (mismatch.second == b.username.cend()) {
        return false;
    }
    const auto rank = [](QChar c) { return c.isSurrogate() ? 0x10000 + c.unicode() : c.unicode(); };
    return rank(*mismatch.first) < rank(*mismatch.second);
}

qint64 MHGetVaultObject::credentialUsageCount(const QJsonObject& credential)
{
    const QJsonArray metas = credential.value(u"meta").toArray();
    for (const QJsonValue& meta : metas) {
        const QJsonObject record = meta.toObject();
        const QJsonValue type = record.value(u"type");
        if (type.isString() && type.toString() == u"usageCount") {
            return JSONValue::integerValue(record.value(Wire::Data)[u"counter"]);
        }
    }
    return 0;
}

QJsonObject MHGetVaultObject::sharingPermissions(QJsonObject& credential)
{
    if (!background) {
        return {};
    }
    if (!m_ownerLevel) {
        m_ownerLevel = ownerLevel();
        if (background->websocket) {
            m_accountKeys.emplace();
            const QStringList keys = background->websocket->accountsJSON().keys();
            for (const QString& key : keys) {
                m_accountKeys->insert(key);
            }
        }
    }
    const QJsonValue users = credential.value(u"users");
    const QJsonArray members = users.toArray();
    qint64 ourPermission = 0;
    QJsonObject ours;
    for (const QJsonValue& value : members) {
        const QJsonObject member = value.toObject();
        const qint64 permission = JSONValue::integerValue(member.value(u"permission"));
        if (m_accountKeys && ourPermission < permission
            && m_accountKeys->contains(JSONValue::textValue(member.value(u"email")).toLower())) {
            ourPermission = permission;
            ours = member;
        }
        if (permission == *m_ownerLevel) {
            credential.insert(u"owner", value);
        }
    }
    // The member's three values; those it lacks keep their defaults. Trimming the member costs less
    // than building an object of three.
    static const QJsonObject nobody { { "email", "" }, { "permission", 0 }, { "userId", "" } };
    QJsonObject our = ours.isEmpty() ? nobody : ours;
    if (!ours.isEmpty()) {
        int kept = 0;
        for (auto it = our.begin(); it != our.end();) {
            const QString key = it.key();
            if (key == u"email" || key == u"permission" || key == u"userId") {
                ++kept;
                ++it;
            } else {
                it = our.erase(it);
            }
        }
        for (auto it = nobody.begin(); kept < 3 && it != nobody.end(); ++it) {
            if (!our.contains(it.key())) {
                our.insert(it.key(), it.value());
            }
        }
    }
    if (!users.isArray()) {
        credential.insert(u"users", members);
    }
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
