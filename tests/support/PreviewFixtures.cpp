#include "tests/support/PreviewFixtures.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTime>
#include <QUuid>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/ConnectedLock.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/Vault/CredOTPAuth.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultRecordKeys.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/SimulatedFob.h"

// Resources of a static library are only linked in when something names them.
static void previewFixturesInitResources()
{
    Q_INIT_RESOURCE(PreviewFixtures);
}

namespace quillmar::preview {

namespace {

const QString OwnerEmail = QStringLiteral("ann.lee@example.com");
const QString OwnerName = QStringLiteral("Ann Lee");

template <typename Id> Id freshId()
{
    return Id(QUuid::createUuid());
}

const QString SamplePassword = QStringLiteral("secret");
const QString DefaultObjectsPath = QStringLiteral(":/preview/DecryptedVaultObjects.json");

VaultUser someoneWith(const QString& role, VaultUser::PermissionOptions permission)
{
    return VaultUser(freshId<UserId>(), role.toLower() + QStringLiteral("@example.com"),
        QStringLiteral("Sample ") + role, permission);
}

SerialNumber serial(const QString& text)
{
    return *SerialNumber::fromString(text);
}

// A key device's shared AES key; only its holder and this computer know it.
EncryptionKey deviceKey()
{
    return EncryptionKey(AESKey(SecureRandom::randomBytes(16)));
}

std::shared_ptr<User> accountOf(const LoginResponse& login, const QString& serialText)
{
    // The device key of an account is 32 random bytes, like the one a new sign-in makes.
    return User::make(login, serial(serialText), EncryptionKey(AESKey(SecureRandom::randomBytes(32))));
}

std::shared_ptr<QuillmarGo> phoneKey(const QString& name, DevicePlatformType platform)
{
    return std::make_shared<QuillmarGo>(
        name, userId(), platform, SerialNumber::random(), deviceKey(), freshId<PeripheralId>());
}

std::shared_ptr<Fob> sampleFob(const QString& name)
{
    return std::make_shared<Fob>(name, loginResponse2().userId, SerialNumber::random(), deviceKey(), 0.0,
        FirmwareVersion(731), freshId<PeripheralId>());
}

template <typename LockType> std::shared_ptr<Lock> sampleLock(const QString& name, const QString& serialText)
{
    return std::make_shared<LockType>(freshId<CentralId>(), freshId<LockId>(), name, serial(serialText));
}

HTMLInputField field(std::initializer_list<std::pair<QString, QString>> entries)
{
    QJsonObject dictionary;
    for (const auto& [key, value] : entries) {
        dictionary.insert(key, value);
    }
    return HTMLInputField(dictionary);
}

QString base32(const QByteArray& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString text;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            text.append(QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]));
            bits -= 5;
        }
    }
    if (bits > 0) {
        text.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]));
    }
    return text;
}

int between(RandomSource& random, int low, int high)
{
    return low + int(random.uniform(std::uint32_t(high - low + 1)));
}

QDateTime randomDate(RandomSource& random)
{
    const int day = between(random, 1, 28);
    const int month = between(random, 1, 12);
    const int year = between(random, 2020, 2023);
    const int hour = between(random, 0, 23);
    const int minute = between(random, 0, 59);
    const int second = between(random, 0, 59);
    const QDateTime date(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    return date.isValid() ? date : QDateTime::currentDateTimeUtc();
}

QString randomLabel(RandomSource& random)
{
    static const QString characters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString label;
    for (int i = 0; i < 8; ++i) {
        label.append(characters.at(qsizetype(random.uniform(std::uint32_t(characters.size())))));
    }
    return label;
}

std::shared_ptr<VaultObject> randomItem(RandomSource& random, const UserId& owner, int index)
{
    auto item = VaultObject::make(owner, QStringLiteral("sam.ortiz@example.org"), SamplePassword);
    const QString url = QStringLiteral("https://www.") + randomLabel(random) + QStringLiteral(".com");
    item->setUsages({ VaultUsage(CredWeb(url, url)) });

    QList<VaultMeta> meta;
    if (random.uniform(4) < 3) {
        meta.append(VaultMeta::CreatedAt(randomDate(random)));
    }
    if (random.uniform(4) < 3) {
        meta.append(VaultMeta::UpdatedAt(randomDate(random)));
    }
    if (random.uniform(11) < 5) {
        VaultMeta::UsageCount count(owner, 1);
        const int increments = between(random, 1, 26);
        for (int i = 0; i < increments; ++i) {
            count.incrementCounter(owner);
        }
        meta.append(count);
    }
    const UsageHistoryItem firstUse(owner, url);
    VaultMeta::UsageHistory history(firstUse);
    // The earlier use went through the same program, on another day.
    const UsageHistoryItem::Application application(
        firstUse.rawDictionary().value(vaultKeys::Application.toString()).toObject());
    history.append(UsageHistoryItem(owner, application, randomDate(random)));
    meta.append(history);
    if (index % 8 == 0) {
        meta.append(VaultMeta::Favorite(userId()));
    }
    item->setMeta(meta);
    return item;
}

} // namespace

const UserId& userId()
{
    static const UserId id = *UserId::fromString(u"07CC9AF9-66EA-46F2-9840-6D7E9ACD5A92");
    return id;
}

const LoginResponse& loginResponse()
{
    static const LoginResponse response { OwnerEmail, OwnerName, freshId<LoginId>(), userId() };
    return response;
}

const LoginResponse& loginResponse2()
{
    static const LoginResponse response { QStringLiteral("sam.ortiz@example.org"), QStringLiteral("Sam Ortiz"),
        freshId<LoginId>(), freshId<UserId>() };
    return response;
}

namespace vaultUser {

const VaultUser& owner()
{
    static const VaultUser entry(userId(), OwnerEmail, OwnerName, VaultUser::PermissionOptions::owner);
    return entry;
}

const VaultUser& shared()
{
    static const VaultUser entry(userId(), OwnerEmail, OwnerName, VaultUser::PermissionOptions::use);
    return entry;
}

const VaultUser& sharedOwner()
{
    static const VaultUser entry(
        freshId<UserId>(), OwnerEmail, QStringLiteral("Password Owner"), VaultUser::PermissionOptions::owner);
    return entry;
}

const VaultUser& user()
{
    static const VaultUser entry = someoneWith(QStringLiteral("User"), VaultUser::PermissionOptions::use);
    return entry;
}

const VaultUser& viewer()
{
    using Options = VaultUser::PermissionOptions;
    static const VaultUser entry = someoneWith(QStringLiteral("Viewer"), { Options::use, Options::view });
    return entry;
}

const VaultUser& editor()
{
    using Options = VaultUser::PermissionOptions;
    static const VaultUser entry
        = someoneWith(QStringLiteral("Editor"), { Options::use, Options::view, Options::edit });
    return entry;
}

const VaultUser& admin()
{
    using Options = VaultUser::PermissionOptions;
    static const VaultUser entry
        = someoneWith(QStringLiteral("Admin"), { Options::use, Options::view, Options::edit, Options::share });
    return entry;
}

} // namespace vaultUser

const std::shared_ptr<Lock>& connectedLock()
{
    static const std::shared_ptr<Lock> sample = std::make_shared<ConnectedLock>(
        freshId<CentralId>(), freshId<LockId>(), QStringLiteral("Notebook Pro 14"), SerialNumber::random());
    return sample;
}

const QList<std::shared_ptr<Lock>>& locks()
{
    static const QList<std::shared_ptr<Lock>> samples {
        sampleLock<ConnectedLock>(QStringLiteral("Ann's Laptop"), QStringLiteral("0A:1B:2C:3D:4E:5F")),
        sampleLock<Lock>(QStringLiteral("Studio Desktop"), QStringLiteral("1A:2B:3C:4D:5E:6F")),
    };
    return samples;
}

const QList<std::shared_ptr<Lock>>& locks2()
{
    static const QList<std::shared_ptr<Lock>> samples {
        sampleLock<Lock>(QStringLiteral("Office Workstation"), QStringLiteral("2A:3B:4C:5D:6E:7F")),
        sampleLock<Lock>(QStringLiteral("Home Laptop"), QStringLiteral("3A:4B:5C:6D:7E:8F")),
    };
    return samples;
}

const std::shared_ptr<QuillmarGo>& key1()
{
    static const std::shared_ptr<QuillmarGo> key = phoneKey(QStringLiteral("Ann's Phone"), DevicePlatformType::iPhone);
    return key;
}

const std::shared_ptr<QuillmarGo>& key2()
{
    static const std::shared_ptr<QuillmarGo> key = phoneKey(QStringLiteral("Work Phone"), DevicePlatformType::android);
    return key;
}

const std::shared_ptr<Fob>& fob1()
{
    static const std::shared_ptr<Fob> fob = sampleFob(QStringLiteral("Key Ring"));
    return fob;
}

const std::shared_ptr<Fob>& fob2()
{
    static const std::shared_ptr<Fob> fob = sampleFob(QStringLiteral("Spare Fob"));
    return fob;
}

std::shared_ptr<User> user()
{
    std::shared_ptr<User> account = accountOf(loginResponse(), QStringLiteral("12:34:56:78:90:AB"));
    account->setLocks(locks());
    key1()->setState(QuillmarGo::State::connected);
    account->setKeys({ key1(), key2() });
    return account;
}

QList<std::shared_ptr<User>> users()
{
    std::shared_ptr<User> second = accountOf(loginResponse2(), QStringLiteral("AB:CD:EF:00:11:22"));
    second->setLocks(locks2());

    // One advertisement of the fob itself, so that it opens with its key and names its serial; it
    // carries the battery status too, which an advertisement always replaces.
    const BatteryStatus battery { 55, true };
    fob1()->setBatteryStatus(battery);
    test::SimulatedFob onTheAir(
        fob1()->serialNumber(), fob1()->encryptionKey(), 731, KeyMode::unlocking, QDateTime::currentDateTimeUtc());
    onTheAir.setBatteryStatus(battery);
    if (const auto advertisement = onTheAir.manufacturerData().decrypt(fob1()->encryptionKey())) {
        fob1()->updateFob(*advertisement, -55);
    }
    second->setKeys({ fob1(), fob2() });
    return { user(), second };
}

std::unique_ptr<UserStore> userStore()
{
    auto store = std::make_unique<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
    store->setUsers(users());
    return store;
}

AutofillData autofillData()
{
    AutofillData data;
    data.setInitialUsername(field({ { QStringLiteral("id"), QStringLiteral("email") },
        { QStringLiteral("type"), QStringLiteral("email") }, { QStringLiteral("name"), QStringLiteral("email") },
        { QStringLiteral("label"), QStringLiteral("E-mail") }, { QStringLiteral("value"), OwnerEmail } }));
    data.setUnclassifiedInputsData({
        field({ { QStringLiteral("id"), QStringLiteral("postal-code") },
            { QStringLiteral("type"), QStringLiteral("text") }, { QStringLiteral("name"), QStringLiteral("zip") },
            { QStringLiteral("label"), QStringLiteral("Postal code") },
            { QStringLiteral("value"), QStringLiteral("12345") } }),
        field({ { QStringLiteral("id"), QStringLiteral("email-confirm") },
            { QStringLiteral("type"), QStringLiteral("email") }, { QStringLiteral("name"), QStringLiteral("email2") },
            { QStringLiteral("label"), QStringLiteral("Confirm e-mail") }, { QStringLiteral("value"), OwnerEmail } }),
        field({ { QStringLiteral("id"), QStringLiteral("recovery-code") },
            { QStringLiteral("type"), QStringLiteral("password") },
            { QStringLiteral("name"), QStringLiteral("recovery") },
            { QStringLiteral("label"), QStringLiteral("Recovery code") },
            { QStringLiteral("value"), QStringLiteral("ABCD-EFGH") } }),
        field({ { QStringLiteral("id"), QStringLiteral("exp-month") },
            { QStringLiteral("type"), QStringLiteral("select-one") },
            { QStringLiteral("name"), QStringLiteral("expMonth") },
            { QStringLiteral("label"), QStringLiteral("Expiry month") },
            { QStringLiteral("value"), QStringLiteral("04") }, { QStringLiteral("option"), QStringLiteral("April") } }),
        field({ { QStringLiteral("id"), QStringLiteral("exp-year") },
            { QStringLiteral("type"), QStringLiteral("select-one") },
            { QStringLiteral("name"), QStringLiteral("expYear") },
            { QStringLiteral("label"), QStringLiteral("Expiry year") },
            { QStringLiteral("value"), QStringLiteral("2029") },
            { QStringLiteral("option"), QStringLiteral("2029") } }),
    });
    data.setAllUsernames({
        field({ { QStringLiteral("id"), QStringLiteral("email") }, { QStringLiteral("type"), QStringLiteral("email") },
            { QStringLiteral("name"), QStringLiteral("email") }, { QStringLiteral("label"), QStringLiteral("E-mail") },
            { QStringLiteral("value"), OwnerEmail } }),
        field({ { QStringLiteral("id"), QStringLiteral("first-name") },
            { QStringLiteral("type"), QStringLiteral("text") }, { QStringLiteral("name"), QStringLiteral("firstName") },
            { QStringLiteral("label"), QStringLiteral("First name") },
            { QStringLiteral("value"), QStringLiteral("Ann") } }),
    });
    return data;
}

AutofillData autofillData2()
{
    AutofillData data;
    data.setAllUsernames({
        field({ { QStringLiteral("id"), QStringLiteral("given-name") },
            { QStringLiteral("type"), QStringLiteral("text") }, { QStringLiteral("name"), QStringLiteral("givenName") },
            { QStringLiteral("label"), QStringLiteral("Given name") },
            { QStringLiteral("value"), QStringLiteral("Ann") } }),
        field({ { QStringLiteral("id"), QStringLiteral("family-name") },
            { QStringLiteral("type"), QStringLiteral("text") },
            { QStringLiteral("name"), QStringLiteral("familyName") },
            { QStringLiteral("label"), QStringLiteral("Family name") },
            { QStringLiteral("value"), QStringLiteral("Lee") } }),
        field({ { QStringLiteral("id"), QStringLiteral("language") },
            { QStringLiteral("type"), QStringLiteral("text") }, { QStringLiteral("name"), QStringLiteral("lang") },
            { QStringLiteral("label"), QStringLiteral("Language") },
            { QStringLiteral("value"), QStringLiteral("English") } }),
    });
    return data;
}

const CredWeb& credWeb()
{
    static const CredWeb usage(
        QStringLiteral("https://shop.example.com"), QStringLiteral("https://shop.example.com/login"), autofillData());
    return usage;
}

const CredWeb& credWeb2()
{
    static const CredWeb usage(QStringLiteral("Quillmar"), QStringLiteral("https://www.example.org"), autofillData2());
    return usage;
}

std::shared_ptr<VaultObject> vaultObject()
{
    auto item = VaultObject::make(userId(), OwnerEmail, SamplePassword);
    const QString secret = base32(SecureRandom::randomBytes(20));
    const QString uri = QStringLiteral("otpauth://totp/Example:ann.lee@example.com?secret=") + secret
        + QStringLiteral("&issuer=Example&algorithm=SHA1&digits=6&period=30");
    item->setUsages({ VaultUsage(credWeb()), VaultUsage(credWeb2()), VaultUsage(CredOTPAuth::parseURI(uri)) });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    item->setMeta({ VaultMeta::Note::withNote(QStringLiteral("This password is for testing.\nmemo\nmemo\nmemo")),
        VaultMeta::UpdatedAt(now), VaultMeta::CreatedAt(now) });
    return item;
}

QList<std::shared_ptr<VaultObject>> vaultObjects()
{
    previewFixturesInitResources();
    return vaultObjects(DefaultObjectsPath);
}

QList<std::shared_ptr<VaultObject>> vaultObjects(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray()) {
        return {};
    }
    const QJsonArray entries = document.array();
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            return {};
        }
    }

    const std::shared_ptr<User> account = user();
    const VaultUser holder(account->id(), account->email(), account->name(), VaultUser::PermissionOptions::use);
    QList<std::shared_ptr<VaultObject>> items;
    for (const QJsonValue& entry : entries) {
        const DecryptedVaultRawObject payload(entry.toObject());
        const VaultObjectId id = payload.credId().value_or(freshId<VaultObjectId>());
        items.append(
            std::make_shared<VaultObject>(userId(), id, QList<VaultUser> { holder }, payload, makeAESKey<AESKey>()));
    }
    return items;
}

QList<std::shared_ptr<VaultObject>> randomVaultObjects(RandomSource& random)
{
    const UserId owner = userId();
    QList<std::shared_ptr<VaultObject>> items;
    for (int i = 1; i <= 32; ++i) {
        items.append(randomItem(random, owner, i));
    }
    auto last = VaultObject::make(owner, QStringLiteral("ann.lee@example.net"), SamplePassword);
    last->setUsages({ VaultUsage(credWeb()) });
    items.append(last);
    return items;
}

} // namespace quillmar::preview
