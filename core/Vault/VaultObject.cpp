#include "core/Vault/VaultObject.h"

#include <algorithm>

#include "base/QMLogger.h"
#include "core/Crypto/Bytes.h"
#include "core/Foundation/URLUtil.h"
#include "core/Vault/VaultItemForm.h"
#include "core/Vault/VaultItemUsers.h"
#include "core/Vault/VaultPayloadReader.h"
#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

namespace vaultobjectdetail {

// Zeroes the buffer in place when no other value shares it; a shared one is someone else's text too.
template <typename Buffer> void wipeIfSoleHolder(const Buffer& buffer) noexcept
{
    if (!buffer.isEmpty() && buffer.isDetached()) {
        Bytes::wipe(const_cast<void*>(static_cast<const void*>(buffer.constData())),
            buffer.size() * qsizetype(sizeof(*buffer.constData())));
    }
}

// The payload keys that sealing writes from the item's own members, or leaves out, whatever the opened
// payload held under them.
constexpr QStringView RewrittenPayloadKeys[] = { vaultKeys::Type, vaultKeys::Username, vaultKeys::Password,
    vaultKeys::Usages, vaultKeys::Meta, vaultKeys::Users, vaultKeys::CredId, vaultKeys::UserId };

// What an item takes of its opened payload: the login, usages and meta, and what sealing still needs
// once the item holds those, the keys other clients wrote that this client does not know. The rest of
// the parsed payload is let go at once instead of living as long as the item (most payloads hold no
// other key). The payload's keys are gone through once: a lookup per key costs more than that pass.
struct PayloadParts {
    QString password;
    QString username;
    QList<VaultUsage> usages;
    QList<VaultMeta> meta;
    DecryptedVaultRawObject unknownKeys;
};

PayloadParts payloadParts(const DecryptedVaultRawObject& payload)
{
    PayloadParts parts;
    const QJsonObject& dictionary = payload.rawDictionary();
    bool hasUnknownKeys = false;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        const QString key = it.key();
        if (key == vaultKeys::Password) {
            parts.password = RecordCodec<QString>::decode(it.value()).value_or(QString());
        } else if (key == vaultKeys::Username) {
            parts.username = RecordCodec<QString>::decode(it.value()).value_or(QString());
        } else if (key == vaultKeys::Usages) {
            parts.usages = RecordCodec<QList<VaultUsage>>::decode(it.value()).value_or(QList<VaultUsage>());
        } else if (key == vaultKeys::Meta) {
            parts.meta = RecordCodec<QList<VaultMeta>>::decode(it.value()).value_or(QList<VaultMeta>());
        } else if (std::find(std::begin(RewrittenPayloadKeys), std::end(RewrittenPayloadKeys), key)
            == std::end(RewrittenPayloadKeys)) {
            hasUnknownKeys = true;
        }
    }
    if (hasUnknownKeys) {
        QJsonObject unknown = dictionary;
        for (const QStringView key : RewrittenPayloadKeys) {
            unknown.remove(key);
        }
        parts.unknownKeys = DecryptedVaultRawObject(std::move(unknown));
    }
    return parts;
}

PayloadParts payloadParts(OpenedPayload& payload)
{
    PayloadParts parts = payloadParts(payload.rest);
    if (payload.username) {
        parts.username = std::move(*payload.username);
    }
    if (payload.password) {
        parts.password = std::move(*payload.password);
    }
    return parts;
}

} // namespace vaultobjectdetail

VaultObject::VaultObject(
    UserId userId, VaultObjectId credId, QList<VaultUser> users, DecryptedVaultRawObject payload, AESKey aesKey)
    : VaultObject(std::move(userId), std::move(credId), std::move(users), vaultobjectdetail::payloadParts(payload),
        std::move(aesKey))
{
}

VaultObject::VaultObject(
    UserId userId, VaultObjectId credId, QList<VaultUser> users, OpenedPayload payload, AESKey aesKey)
    : VaultObject(std::move(userId), std::move(credId), std::move(users), vaultobjectdetail::payloadParts(payload),
        std::move(aesKey))
{
}

VaultObject::VaultObject(
    UserId userId, VaultObjectId credId, QList<VaultUser> users, vaultobjectdetail::PayloadParts parts, AESKey aesKey)
    : m_credId(std::move(credId))
    , m_aesKey(std::move(aesKey))
    , m_userId(std::move(userId))
    , m_password(std::move(parts.password))
    , m_username(std::move(parts.username))
    , m_users(std::move(users))
    , m_usages(std::move(parts.usages))
    , m_meta(std::move(parts.meta))
    , m_payload(std::move(parts.unknownKeys))
{
    readMetaTimes();
}

std::shared_ptr<VaultObject> VaultObject::make(const UserId& userId, const QString& username, const QString& password)
{
    // A new item has no payload of its own yet: sealing writes every key.
    auto item = std::make_shared<VaultObject>(
        userId, VaultObjectId(), QList<VaultUser>(), DecryptedVaultRawObject(), makeAESKey<AESKey>());
    item->m_username = username;
    item->m_password = password;
    return item;
}

std::shared_ptr<VaultObject> VaultObject::makeFromForm(
    const VaultUser& owner, const PasswordEditingComponent& component, VaultItemEventLogger& eventLogger)
{
    return VaultItemForm::make(owner, component, eventLogger);
}

std::shared_ptr<VaultObject> VaultObject::detachedCopy() const
{
    auto copy = std::make_shared<VaultObject>(m_userId, m_credId, m_users, DecryptedVaultRawObject(), m_aesKey);
    copy->m_payload = m_payload;
    copy->m_username = m_username;
    copy->m_password = m_password;
    copy->m_usages = m_usages;
    copy->m_meta = m_meta;
    copy->readMetaTimes();
    return copy;
}

VaultObject::~VaultObject()
{
    wipeHeldSecrets();
}

void VaultObject::wipeSecrets()
{
    wipeHeldSecrets();
    m_payload = DecryptedVaultRawObject();
}

void VaultObject::wipeHeldSecrets()
{
    vaultobjectdetail::wipeIfSoleHolder(m_aesKey.rawValue());
    vaultobjectdetail::wipeIfSoleHolder(m_password);
    vaultobjectdetail::wipeIfSoleHolder(m_username);
}

void VaultObject::setPassword(const QString& password)
{
    m_password = password;
    Q_EMIT passwordChanged();
}

void VaultObject::setUsername(const QString& username)
{
    m_username = username;
    m_cachedTitle.reset();
    m_titleSortKey.reset();
    m_usernameSortKey.reset();
    Q_EMIT usernameChanged();
}

void VaultObject::setUsers(const QList<VaultUser>& users)
{
    m_users = users;
    Q_EMIT usersChanged();
}

void VaultObject::setUsages(const QList<VaultUsage>& usages)
{
    m_usages = usages;
    m_cachedTitle.reset();
    m_titleSortKey.reset();
    m_websiteURLText = QString();
    Q_EMIT usagesChanged();
}

void VaultObject::setMeta(const QList<VaultMeta>& meta)
{
    m_meta = meta;
    readMetaTimes();
    Q_EMIT metaChanged();
}

void VaultObject::readMetaTimes()
{
    const auto* created = firstMetaEntry<VaultMeta::CreatedAt>(m_meta);
    m_createdAt = created ? created->value() : std::nullopt;
    const auto* updated = firstMetaEntry<VaultMeta::UpdatedAt>(m_meta);
    m_updatedAt = updated ? updated->value() : std::nullopt;
}

DecryptedVaultRawObject VaultObject::decryptedVaultRawObject() const
{
    return payloadWithPassword(m_password);
}

DecryptedVaultRawObject VaultObject::decryptedVaultRawObjectWithoutPassword() const
{
    return payloadWithPassword(QString());
}

DecryptedVaultRawObject VaultObject::payloadWithPassword(const QString& password) const
{
    DecryptedVaultRawObject payload = m_payload;
    payload.setCredId(std::nullopt);
    payload.setUserId(std::nullopt);
    payload.setType(type());
    payload.setUsername(m_username);
    payload.setPassword(password);
    payload.setUsages(m_usages);
    payload.setMeta(m_meta);
    payload.setUsers({});
    return payload;
}

QString VaultObject::title() const
{
    if (m_cachedTitle) {
        return *m_cachedTitle;
    }
    QString title = m_username;
    const CredWeb* web = firstWebUsage();
    if (web) {
        title = URLUtil::prettyDomainName(web->url());
        if (title.isEmpty()) {
            title = URLUtil::prettyDomainName(web->navigateUrl());
        }
        if (title.isEmpty()) {
            title = m_username;
        }
    } else if (const auto android = androidUsage()) {
        title = android->prettyName();
    }
    m_cachedTitle = title;
    return title;
}

QString VaultObject::description() const
{
    return m_credId.description() + QStringLiteral(": ") + m_username;
}

namespace {

// Composed first, so that "é" typed as e plus a combining accent sorts like the single letter.
QString vaultObjectSortKey(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace

const QString& VaultObject::titleSortKey() const
{
    if (!m_titleSortKey) {
        m_titleSortKey = vaultObjectSortKey(title());
    }
    return *m_titleSortKey;
}

const QString& VaultObject::usernameSortKey() const
{
    if (!m_usernameSortKey) {
        m_usernameSortKey = vaultObjectSortKey(m_username);
    }
    return *m_usernameSortKey;
}

bool VaultObject::operator<(const VaultObject& other) const
{
    const int byTitle = QString::compare(titleSortKey(), other.titleSortKey());
    if (byTitle != 0) {
        return byTitle < 0;
    }
    return QString::compare(usernameSortKey(), other.usernameSortKey()) < 0;
}

bool operator==(const VaultObject& a, const VaultObject& b)
{
    return a.credId() == b.credId();
}

size_t qHash(const VaultObject& item, size_t seed) noexcept
{
    return qHash(item.credId(), seed);
}

// --- permissions

bool VaultObject::isOwned() const
{
    return VaultItemUsers(m_users, m_userId).isOwned();
}

bool VaultObject::isShared() const
{
    return VaultItemUsers(m_users, m_userId).isShared();
}

bool VaultObject::canView() const
{
    return VaultItemUsers(m_users, m_userId).canView();
}

bool VaultObject::canEdit() const
{
    return VaultItemUsers(m_users, m_userId).canEdit();
}

bool VaultObject::canShare() const
{
    return VaultItemUsers(m_users, m_userId).canShare();
}

bool VaultObject::canDelete() const
{
    return VaultItemUsers(m_users, m_userId).canDelete();
}

std::optional<VaultUser> VaultObject::owner() const
{
    return VaultItemUsers(m_users, m_userId).owner();
}

std::optional<QString> VaultObject::sharedByLabel() const
{
    return VaultItemUsers(m_users, m_userId).sharedByLabel();
}

std::optional<QString> VaultObject::sharedPermissionLabel() const
{
    return VaultItemUsers(m_users, m_userId).sharedPermissionLabel();
}

QList<VaultUser> VaultObject::sharedWith() const
{
    return VaultItemUsers(m_users, m_userId).sharedWith();
}

void VaultObject::addUsers(const QList<VaultUser>& users)
{
    setUsers(VaultItemUsers(m_users, m_userId).withAdded(users));
}

void VaultObject::updateUser(const VaultUser& user)
{
    if (std::optional<QList<VaultUser>> updated = VaultItemUsers(m_users, m_userId).withUpdated(user)) {
        setUsers(*updated);
    }
}

// --- changes

void VaultObject::update(const VaultObject& other)
{
    if (other.m_credId != m_credId) {
        return;
    }
    // The fetched copy holds what other clients wrote last, the keys this version cannot read too;
    // sealing this item again must not put back the values it had before.
    m_payload = other.m_payload;
    setUsername(other.m_username);
    setPassword(other.m_password);
    setMeta(other.m_meta);
    setUsages(other.m_usages);
    m_cachedTitle.reset();
    m_titleSortKey.reset();
    QList<VaultUser> updated = m_users;
    for (VaultUser& entry : updated) {
        for (const VaultUser& fresher : other.m_users) {
            if (fresher.userId() == entry.userId()) {
                entry = fresher;
                break;
            }
        }
    }
    setUsers(updated);
}

bool VaultObject::update(const CredWeb& credWeb)
{
    QList<VaultUsage> usages = m_usages;
    for (VaultUsage& usage : usages) {
        const CredWeb* web = usage.web();
        if (!web || web->url() != credWeb.url() || web->navigateUrl() != credWeb.navigateUrl()) {
            continue;
        }
        if (web->autofillData() == credWeb.autofillData()) {
            return false;
        }
        usage = VaultUsage(credWeb);
        setUsages(usages);
        return true;
    }
    usages.append(VaultUsage(credWeb));
    setUsages(usages);
    return true;
}

void VaultObject::updateFromForm(
    const UserId& editor, const PasswordEditingComponent& component, VaultItemEventLogger& eventLogger)
{
    VaultItemForm::update(*this, editor, component, eventLogger);
}

bool VaultObject::isDuplicated(const PasswordEditingComponent& component) const
{
    return VaultItemForm::isDuplicated(*this, component);
}

void VaultObject::upsertMeta(const VaultMeta& entry)
{
    QList<VaultMeta> meta = m_meta;
    replaceOrAppend(meta, entry);
    setMeta(meta);
}

void VaultObject::toggleFavorite()
{
    auto favorite = firstMeta<VaultMeta::Favorite>(m_meta);
    if (favorite) {
        favorite->toggleFavorite(m_userId);
        upsertMeta(VaultMeta(*favorite));
    } else {
        upsertMeta(VaultMeta(VaultMeta::Favorite(m_userId)));
    }
}

void VaultObject::updateTimestamp()
{
    auto updated = firstMeta<VaultMeta::UpdatedAt>(m_meta);
    if (updated) {
        updated->set(QDateTime::currentDateTimeUtc());
        upsertMeta(VaultMeta(*updated));
    } else {
        upsertMeta(VaultMeta(VaultMeta::UpdatedAt::now()));
    }
}

void VaultObject::updateUsage(const std::optional<QString>& url)
{
    updateUsage(UsageHistoryItem(m_userId, url));
}

void VaultObject::updateUsage(const UsageHistoryItem& historyItem)
{
    auto count = firstMeta<VaultMeta::UsageCount>(m_meta);
    if (count) {
        count->incrementCounter(m_userId);
        upsertMeta(VaultMeta(*count));
    } else {
        upsertMeta(VaultMeta(VaultMeta::UsageCount(m_userId, 1)));
    }
    auto history = firstMeta<VaultMeta::UsageHistory>(m_meta);
    if (history) {
        history->append(historyItem);
        upsertMeta(VaultMeta(*history));
    } else {
        upsertMeta(VaultMeta(VaultMeta::UsageHistory(historyItem)));
    }
}

void VaultObject::setNote(const std::optional<QString>& note)
{
    if (!note || note->isEmpty()) {
        QList<VaultMeta> meta = m_meta;
        meta.removeIf([](const VaultMeta& entry) { return entry.type() == VaultMeta::MetaType::note; });
        if (meta.size() != m_meta.size()) {
            setMeta(meta);
        }
        return;
    }
    auto record = firstMeta<VaultMeta::Note>(m_meta).value_or(VaultMeta::Note());
    record.setNote(*note);
    upsertMeta(VaultMeta(record));
}

// --- read-only views

const CredWeb* VaultObject::firstWebUsage() const
{
    for (const VaultUsage& usage : m_usages) {
        if (const CredWeb* web = usage.web()) {
            return web;
        }
    }
    return nullptr;
}

QList<CredWeb> VaultObject::allCredWebs() const
{
    QList<CredWeb> webs;
    for (const VaultUsage& usage : m_usages) {
        if (const CredWeb* web = usage.web()) {
            webs.append(*web);
        }
    }
    return webs;
}

std::optional<CredAndroid> VaultObject::androidUsage() const
{
    for (const VaultUsage& usage : m_usages) {
        if (const CredAndroid* android = usage.android()) {
            return *android;
        }
    }
    return std::nullopt;
}

std::optional<CredOTPAuth> VaultObject::OTPAuth() const
{
    for (const VaultUsage& usage : m_usages) {
        if (const CredOTPAuth* otp = usage.otpAuth()) {
            return *otp;
        }
    }
    return std::nullopt;
}

std::optional<QString> VaultObject::OTPAuthURI() const
{
    if (const auto otp = OTPAuth()) {
        return otp->uri();
    }
    return std::nullopt;
}

std::optional<CredPasskey> VaultObject::passkey() const
{
    for (const VaultUsage& usage : m_usages) {
        if (const CredPasskey* passkey = usage.passkey()) {
            if (passkey->id()) {
                return *passkey;
            }
            QMLogger::vault().error(
                u"Skipping a passkey without a valid id in item %{public}s", { m_credId.description() });
        }
    }
    return std::nullopt;
}

std::optional<QString> VaultObject::note() const
{
    if (const auto record = firstMeta<VaultMeta::Note>(m_meta)) {
        return record->note();
    }
    return std::nullopt;
}

bool VaultObject::isArchived() const
{
    const auto record = firstMeta<VaultMeta::Archived>(m_meta);
    return record && record->value();
}

bool VaultObject::is2FAEnabled() const
{
    const auto record = firstMeta<VaultMeta::TwoFactor>(m_meta);
    return record && record->value();
}

bool VaultObject::isChimeMFAEnabled() const
{
    const auto record = firstMeta<VaultMeta::ChimeTwoFactor>(m_meta);
    return record && record->value();
}

std::optional<QDateTime> VaultObject::lastPasswordUpdatedAt() const
{
    const auto record = firstMeta<VaultMeta::PasswordHistory>(m_meta);
    if (!record) {
        return std::nullopt;
    }
    const QList<PasswordHistoryItem> sorted = record->sortedHistory();
    if (sorted.isEmpty()) {
        return std::nullopt;
    }
    return sorted.first().updatedAt();
}

namespace {

// The same rule as the website field's "Open" button, so both open the same address: the first usage
// whose login page, or else whose address, makes a secure web address.
std::optional<QString> firstSecureWebsite(const QList<VaultUsage>& usages)
{
    for (const VaultUsage& usage : usages) {
        const CredWeb* web = usage.web();
        if (!web) {
            continue;
        }
        if (auto address = URLUtil::secureWebAddressText(web->navigateUrl())) {
            return address;
        }
        if (auto address = URLUtil::secureWebAddressText(web->url())) {
            return address;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QUrl> VaultObject::websiteURL() const
{
    // The text is the parsed address written out, so it parses back to the same address.
    const std::optional<QString> text = websiteURLText();
    return text ? std::optional(QUrl(*text)) : std::nullopt;
}

std::optional<QString> VaultObject::websiteURLText() const
{
    if (m_websiteURLText.isNull()) {
        m_websiteURLText = firstSecureWebsite(m_usages).value_or(QStringLiteral(""));
    }
    return m_websiteURLText.isEmpty() ? std::nullopt : std::optional(m_websiteURLText);
}

std::optional<QDateTime> VaultObject::createdAt() const
{
    return m_createdAt;
}

std::optional<QDateTime> VaultObject::updatedAt() const
{
    return m_updatedAt;
}

std::optional<QDateTime> VaultObject::lastUsedAt() const
{
    const auto* record = firstMetaEntry<VaultMeta::UsageHistory>(m_meta);
    return record ? record->lastUsedAt(m_userId) : std::nullopt;
}

qint64 VaultObject::totalUsageCount() const
{
    const auto record = firstMeta<VaultMeta::UsageCount>(m_meta);
    return record ? record->counter() : 0;
}

qint64 VaultObject::usageCount() const
{
    const auto* record = firstMetaEntry<VaultMeta::UsageCount>(m_meta);
    return record ? record->usedBy(m_userId) : 0;
}

bool VaultObject::isFavorited() const
{
    const auto* record = firstMetaEntry<VaultMeta::Favorite>(m_meta);
    return record && record->contains(m_userId);
}

} // namespace quillmar
