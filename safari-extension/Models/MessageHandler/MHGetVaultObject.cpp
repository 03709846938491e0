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

using namespace Qt::Literals::StringLiterals;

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
    // The request names the page's address and usernames: private, and composed only when wanted.
    if (lookupLog().debugWanted()) {
        lookupLog().debug(u"Requesting data for: %{private}@ (%{public}d entries)",
            { JSONValue::redactedText(request), int(entries.toArray().size()) });
    }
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
    if (!data.isObject() || !data.toObject().contains("credentials"_L1)) {
        sendResponse(data);
        return;
    }
    lookupLog().debug(u"Got credentials for %{private}@", { url });
    // The answer holds the credentials themselves: never shown, and not even composed unless wanted.
    if (lookupLog().debugWanted()) {
        lookupLog().debug(u"Incoming: %{private}@", { JSONValue::redactedText(answer) });
    }
    QJsonObject object = data.toObject();
    const QJsonArray credentials = object.value("credentials"_L1).toArray();
    std::vector<Keyed> front;
    std::vector<Keyed> back;
    front.reserve(std::size_t(credentials.size()));
    back.reserve(std::size_t(credentials.size()));
    QMUtils* utils = background ? background->utils : nullptr;
    for (const QJsonValue& value : credentials) {
        // Each credential is copied once, at its first change; every member is read once.
        QJsonObject credential = value.toObject();
        QJsonValue usages = credential.value("usages"_L1);
        const bool wasList = usages.isArray();
        const qsizetype received = usages.toArray().size();
        // Every credential of the answer passes here: the lines are built only when they are wanted.
        const bool tracing = lookupLog().debugWanted();
        if (tracing) {
            lookupLog().debug(u"Before Filter usages: %{private}@", { JSONValue::redactedText(usages) });
        }
        const bool fits = utils ? utils->filterUsages(usages, url) : false;
        if (tracing) {
            lookupLog().debug(u"After Filter usages: %{private}@", { JSONValue::redactedText(usages) });
        }
        // The filter only ever drops usages, or makes a list of what was none.
        if (utils && (!wasList || usages.toArray().size() != received)) {
            credential.insert("usages"_L1, usages);
        }
        const qint64 usageCount = credentialUsageCount(credential);
        credential.insert("usageCount"_L1, usageCount);
        qint64 permission = 0;
        const QJsonValue our = credential.value("our"_L1);
        if (our.isUndefined()) {
            permission = addSharingPermissions(credential);
        } else {
            permission = JSONValue::integerValue(our["permission"_L1]);
        }
        SortKey key = sortKey(permission, usageCount, credential.value("username"_L1));
        (fits ? front : back).push_back({ std::move(key), std::move(credential) });
    }
    QJsonArray sorted;
    for (std::vector<Keyed>* group : { &front, &back }) {
        sortCredentials(*group);
        for (Keyed& each : *group) {
            sorted.append(std::move(each.credential));
        }
    }
    object.insert("credentials"_L1, sorted);
    sendResponse(object);
}

void MHGetVaultObject::sortCredentials(std::vector<Keyed>& credentials)
{
    std::stable_sort(credentials.begin(), credentials.end(),
        [](const Keyed& a, const Keyed& b) { return isOrderedBefore(a.key, b.key); });
}

MHGetVaultObject::SortKey MHGetVaultObject::sortKey(qint64 permission, qint64 usageCount, const QJsonValue& username)
{
    return { permission, usageCount, JSONValue::textValue(username).normalized(QString::NormalizationForm_C) };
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
    const QJsonArray metas = credential.value("meta"_L1).toArray();
    for (const QJsonValue& meta : metas) {
        const QJsonObject record = meta.toObject();
        const QJsonValue type = record.value("type"_L1);
        if (type.isString() && type.toString() == "usageCount"_L1) {
            return JSONValue::integerValue(record.value("data"_L1)["counter"_L1]);
        }
    }
    return 0;
}

// `text` in lower case; ASCII text, an address's usual form, without the Unicode tables.
static QString lowered(QString text)
{
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() >= 0x80) {
            return std::move(text).toLower();
        }
    }
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return text;
}

qint64 MHGetVaultObject::addSharingPermissions(QJsonObject& credential)
{
    if (!background) {
        credential.insert("our"_L1, QJsonObject());
        return 0;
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
    const QJsonValue users = credential.value("users"_L1);
    const QJsonArray members = users.toArray();
    // The member with the highest permission among the user's own accounts (the first of a tie), and
    // the last owner.
    qint64 ourPermission = 0;
    QJsonObject ours;
    QJsonValue owner(QJsonValue::Undefined);
    for (const QJsonValue& value : members) {
        const QJsonObject member = value.toObject();
        const qint64 permission = JSONValue::integerValue(member.value("permission"_L1));
        if (m_accountKeys && ourPermission < permission) {
            if (m_accountKeys->contains(lowered(JSONValue::textValue(member.value("email"_L1))))) {
                ourPermission = permission;
                ours = member;
            }
        }
        if (permission == *m_ownerLevel) {
            owner = value;
        }
    }
    if (!owner.isUndefined()) {
        credential.insert("owner"_L1, owner);
    }
    if (!users.isArray()) {
        credential.insert("users"_L1, members);
    }
    // The member's three values; those it lacks keep their defaults. Trimming the member costs less
    // than building an object of three.
    static const QJsonObject nobody { { "email", "" }, { "permission", 0 }, { "userId", "" } };
    if (ours.isEmpty()) {
        credential.insert("our"_L1, nobody);
        return 0;
    }
    int kept = 0;
    for (auto it = ours.begin(); it != ours.end();) {
        const QString key = it.key();
        if (key == "email"_L1 || key == "permission"_L1 || key == "userId"_L1) {
            ++kept;
            ++it;
        } else {
            it = ours.erase(it);
        }
    }
    for (auto it = nobody.begin(); kept < 3 && it != nobody.end(); ++it) {
        if (!ours.contains(it.key())) {
            ours.insert(it.key(), it.value());
        }
    }
    credential.insert("our"_L1, ours);
    return ourPermission;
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
