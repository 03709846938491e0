#include "tests/support/demo/DemoService.h"

#include <algorithm>
#include <stdexcept>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>

#include "core/Account/RecoveryKeyText.h"
#include "core/Account/SidebarTileKind.h"
#include "core/Account/TileConfig.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/EllipticCurve.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/VaultKey.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/SystemKeychain.h"
#include "tests/support/FakeKeyRegistry.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/KeyedArchiveWriter.h"
#include "tests/support/FakePushGateway.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/demo/FakeAccountService.h"

namespace quillmar::test {

namespace demoservice {

// The firmware of the demo's fob; any version the key managers know will do.
constexpr quint16 FobFirmware = 731;
// Sign-ins with the right password that still find the address unconfirmed.
constexpr int UnconfirmedSignIns = 2;

} // namespace demoservice

DemoService::DemoService(DemoSeed seed, QObject* parent)
    : QObject(parent)
    , m_seed(std::move(seed))
    , m_web(std::make_unique<FakeWebService>())
    , m_vault(std::make_unique<FakeVault>(*m_web))
    // After the vault: it passes requests about the vault's accounts on to it. Both keep the accounts'
    // keys, locks and logins in one registry, so that the vaulted account pairs through the key service.
    , m_keys(std::make_unique<FakeKeyService>(*m_web, m_vault->keyRegistry()))
    , m_accounts(std::make_unique<FakeAccountService>(*m_web, m_vault.get()))
    , m_pushGateway(std::make_unique<FakePushGateway>(*m_web))
{
    // This computer's key as its registration leaves it: agreed between a key pair of its own and the
    // service's pairing key for its serial number, so that a lock application pairing with this computer
    // derives the same key from what it reads and what initiate-pair gives it.
    const std::optional<EllipticCurve> servicePair
        = EllipticCurve::fromPrivateKey(m_keys->pairingKey(m_seed.computerSerial));
    const std::optional<EllipticCurve> localPair = EllipticCurve::generateKeyPair();
    m_computerKey
        = servicePair && localPair ? localPair->deriveKey(servicePair->publicKey(), makeSalt()) : std::nullopt;
    if (!m_computerKey) {
        throw std::runtime_error("this computer's demo key could not be agreed");
    }
    m_seed.computerKey = m_computerKey->rawValue();
    // The fob's key is likewise the one its own key pair and salt agree with the service's pairing key
    // for its serial number: whichever way the fob pairs again, it comes back with that key.
    const std::optional<EllipticCurve> fobServicePair
        = EllipticCurve::fromPrivateKey(m_keys->pairingKey(m_seed.fobSerial));
    const std::optional<EllipticCurve> fobPair = EllipticCurve::fromPrivateKeyData(m_seed.fobPairingKey);
    const std::optional<EncryptionKey> fobKey = fobServicePair && fobPair
        ? fobPair->deriveKey(fobServicePair->publicKey(), Salt(m_seed.fobSalt))
        : std::nullopt;
    if (!fobKey) {
        throw std::runtime_error("the demo fob's key could not be agreed");
    }
    m_seed.fobKey = fobKey->rawValue();
    m_vault->seed(m_seed.vaultDescription());
    // The fresh account's vault, once its first pairing made it, is served like the others.
    m_keys->handVaultsTo(*m_vault);

    // The key service makes the fresh account's ids and knows it by its one login id.
    LoginResponse fresh = m_keys->seedAccountWithoutVault(m_seed.fresh.email);
    fresh.name = m_seed.fresh.name;
    m_seed.fresh.userId = fresh.userId;
    m_accounts->addAccount(fresh, m_seed.fresh.password);

    // The account confirmed late has no vault either: once confirmed, its set-up goes through the key
    // service like the fresh account's.
    LoginResponse late
        = m_keys->seedAccountWithoutVault(m_seed.confirmsAtThirdSignIn.email, m_seed.confirmsAtThirdSignIn.userId);
    late.name = m_seed.confirmsAtThirdSignIn.name;
    m_accounts->addAccount(late, m_seed.confirmsAtThirdSignIn.password, demoservice::UnconfirmedSignIns);

    for (const DemoSeed::Person& person : { m_seed.vaulted, m_seed.sharer }) {
        m_accounts->addAccount(person.userId, person.email, person.name, person.password);
    }
    m_accounts->setPin(m_seed.vaulted.userId, m_seed.pin);
    // The demo account lets the service mail it, so that its fob at a low battery shows the request.
    m_vault->setAppCanSendEmails(m_seed.vaulted.userId, true);
    serveEmailPreferences();
    serveRecoveryRecords();
    seedSharing();
    serveWebsiteExceptions();
    serveLockApps();
    servePhoneKeys();
    // The program reports what a person did with items (a share, say); the demo takes the reports.
    m_web->on("POST", QStringLiteral("/api/log-event"), FakeWebService::Response::envelope(FakeVault::Success));
}

std::optional<DemoSeed::Person> DemoService::personWithEmail(const QString& email) const
{
    const QList<DemoSeed::Person> people = m_seed.people();
    const auto person = std::find_if(people.cbegin(), people.cend(),
        [&email](const DemoSeed::Person& each) { return each.email.compare(email, Qt::CaseInsensitive) == 0; });
    return person == people.cend() ? std::nullopt : std::optional(*person);
}

void DemoService::serveEmailPreferences()
{
    // The seeded people are the vault's accounts, which the key service does not hold: their switch
    // is kept where their sign-in reads it back. Anyone else is the key service's.
    const FakeWebService::Handler keyService = m_web->handler("POST", QStringLiteral("/api/set-email-preferences"));
    m_web->on("POST", QStringLiteral("/api/set-email-preferences"),
        [this, keyService](const FakeWebService::Request& request) {
            const QJsonObject body = request.json();
            const QString email = body.value(QStringLiteral("email")).toString();
            const std::optional<DemoSeed::Person> person = personWithEmail(email);
            if (!person) {
                return keyService(request);
            }
            if (!body.value(QStringLiteral("canSendEmails")).isBool()) {
                return FakeWebService::Response::envelope(FakeVault::InvalidRequest);
            }
            m_vault->setAppCanSendEmails(person->userId, body.value(QStringLiteral("canSendEmails")).toBool());
            return FakeWebService::Response::envelope(FakeVault::Success);
        });
}

void DemoService::serveLockApps()
{
    const std::shared_ptr<FakeKeyRegistry> registry = m_vault->keyRegistry();
    m_web->on(
        "POST", QStringLiteral("/demo/lock-app/install"), [this, registry](const FakeWebService::Request& request) {
            const QString email = request.json().value(QStringLiteral("email")).toString(m_seed.vaulted.email);
            const std::optional<DemoSeed::Person> person = personWithEmail(email);
            if (!person) {
                return FakeWebService::Response::envelope(FakeVault::InvalidRequest);
            }
            // Installed again, the application keeps its lock.
            const LockId lockId = m_lockApps.value(person->userId, LockId(LowercaseUUID()));
            m_lockApps.insert(person->userId, lockId);
            registry->registerLock(person->userId, lockId);
            const LoginId loginId { LowercaseUUID() };
            registry->registerLogin(person->userId, loginId);
            return FakeWebService::Response::envelope(FakeVault::Success,
                { { QStringLiteral("lockId"), lockId.uuidString() },
                    { QStringLiteral("loginId"), loginId.uuidString() } });
        });
    // Only a lock application's lock is one to pair with: the computers an account registered are not.
    m_web->on("POST", QStringLiteral("/api/dezuziduze/get-pair-status"),
        [this, registry](const FakeWebService::Request& request) {
            const std::optional<LoginId> loginId
                = LoginId::fromString(request.json().value(QStringLiteral("loginId")).toString());
            const std::optional<UserId> owner = loginId ? registry->loginOwner(*loginId) : std::nullopt;
            if (!owner) {
                return FakeWebService::Response::envelope(FakeVault::UserNotLoggedIn);
            }
            const auto lock = m_lockApps.constFind(*owner);
            if (lock == m_lockApps.cend()) {
                return FakeWebService::Response::envelope(FakeKeyService::UnknownLock);
            }
            return FakeWebService::Response::envelope(FakeVault::Success,
                { { QStringLiteral("0"), QJsonObject { { QStringLiteral("id"), lock->uuidString() } } } });
        });
}

void DemoService::servePhoneKeys()
{
    m_web->on("POST", QStringLiteral("/demo/phone-key"), [this](const FakeWebService::Request& request) {
        const QJsonObject body = request.json();
        const QString serial = body.value(QStringLiteral("serial")).toString();
        const QByteArray key = QByteArray::fromHex(body.value(QStringLiteral("key")).toString().toLatin1());
        const QString answer = body.value(QStringLiteral("answer")).toString();
        if (serial.isEmpty() || key.size() != 16
            || !QStringList { u"approve"_qs, u"deny"_qs, u"off"_qs }.contains(answer)) {
            return FakeWebService::Response::envelope(FakeVault::InvalidRequest);
        }
        m_phoneKeys.insert(serial,
            { EncryptionKey(AESKey(key)),
                answer == u"off"_qs ? std::nullopt : std::optional<bool>(answer == u"approve"_qs) });
        return FakeWebService::Response::envelope(FakeVault::Success);
    });
    // A fob held in additional-pairing mode already shares a key with the service's pairing key for its
    // serial number, as after its first pairing: the radio asks for that key's public half.
    m_web->on("POST", QStringLiteral("/demo/pairing-key"), [this](const FakeWebService::Request& request) {
        const QString serial = request.json().value(QStringLiteral("serial")).toString();
        const std::optional<EllipticCurve> pair
            = serial.isEmpty() ? std::nullopt : EllipticCurve::fromPrivateKey(m_keys->pairingKey(serial));
        if (!pair) {
            return FakeWebService::Response::envelope(FakeVault::InvalidRequest);
        }
        return FakeWebService::Response::envelope(
            FakeVault::Success, { { QStringLiteral("publicKey"), QString::fromLatin1(pair->publicKey().toHex()) } });
    });
    m_pushGateway->setPhone([this](const OTPChallengeRequest& request) -> std::optional<OTPUserResponse> {
        for (auto phone = m_phoneKeys.cbegin(); phone != m_phoneKeys.cend(); ++phone) {
            if (!phone->approve) {
                continue;
            }
            if (auto answer = FakePushGateway::phoneWithKey(phone.key(), phone->key, *phone->approve)(request)) {
                return answer;
            }
        }
        return std::nullopt;
    });
}

void DemoService::serveWebsiteExceptions()
{
    // A small list for the browser extension: one entry for the demo shop and one for its subdomains.
    const QJsonObject exceptions {
        { QStringLiteral("shop.example.com"),
            QJsonArray { QJsonObject { { QStringLiteral("type"), QStringLiteral("noAutoSubmit") } } } },
        { QStringLiteral("*.example.org"),
            QJsonArray { QJsonObject { { QStringLiteral("type"), QStringLiteral("ignoreForm") } } } },
    };
    m_web->on("GET", QStringLiteral("/api/website-exceptions/updated"),
        FakeWebService::Response::envelope(0, { { QStringLiteral("data"), 1 } }));
    m_web->on("GET", QStringLiteral("/api/website-exceptions"),
        FakeWebService::Response::envelope(0, { { QStringLiteral("data"), exceptions } }));
}

void DemoService::seedSharing()
{
    // A group the vaulted account administers, with the sharer (whose key the service signed) and a
    // member who has not enabled group sharing; that member's joining waits for the administrator.
    const UserId unsigned_ = *UserId::fromString(u"5b0c8f1e-2a3d-4c6e-9f10-000000000005");
    const CollectiveId team = *CollectiveId::fromString(u"5b0c8f1e-2a3d-4c6e-9f10-0000000000a1");
    m_vault->addAccount(unsigned_, QStringLiteral("una.unsigned@example.com"), QStringLiteral("Una Unsigned"), 2);
    m_vault->setKeySignature(unsigned_, FakeVault::KeySignature::None);
    const UserId admin = m_seed.vaulted.userId;
    m_vault->addGroup(team, QStringLiteral("Demo Team"), admin, { admin, m_seed.sharer.userId, unsigned_ });
    m_vault->addFriend(admin, m_seed.sharer.userId);
    m_vault->addFriend(admin, unsigned_);
    m_vault->addGroupShareRequest(admin, team, unsigned_);
}

void DemoService::writeServiceKey(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(FakeVault::servicePublicKey().toUtf8()) < 0) {
        throw std::runtime_error("cannot write the service key to " + path.toStdString());
    }
}

void DemoService::writeFob(const QString& path) const
{
    const QJsonObject fob { { QStringLiteral("name"), m_seed.fobName }, { QStringLiteral("serial"), m_seed.fobSerial },
        { QStringLiteral("key"), QString::fromLatin1(m_seed.fobKey.toHex()) },
        { QStringLiteral("pairingKey"), QString::fromLatin1(m_seed.fobPairingKey.toHex()) },
        { QStringLiteral("salt"), QString::fromLatin1(m_seed.fobSalt.toHex()) } };
    // The key opens the demo account's vault: the file is made readable by this user only from the start.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(QJsonDocument(fob).toJson(QJsonDocument::Compact)) < 0) {
        throw std::runtime_error("cannot write the demo fob to " + path.toStdString());
    }
}

DemoService::~DemoService() = default;

void DemoService::serveRecoveryRecords()
{
    // Each vault's KEK sealed under its recovery key, as the account's recovery record holds it, and
    // the vault key exactly as get-vault-key answers it.
    QHash<UserId, QJsonObject> vaultKeys;
    for (const auto& [person, recoveryKey] :
        { std::pair { m_seed.vaulted, m_seed.recoveryKey }, std::pair { m_seed.sharer, m_seed.sharerRecoveryKey } }) {
        const UserId owner = person.userId;
        m_recoveryRecords.insert(owner, encrypt(recoveryKey, m_vault->kek(owner), makeNonce()).toJson());
        vaultKeys.insert(owner,
            VaultKey(m_vault->publicKey(owner), m_vault->privateKey(owner), m_vault->kek(owner), m_vault->cek(owner),
                m_vault->privateKeyNonce(owner))
                .toJson());
    }
    // The account of these whose fresh login (without a session token) the body names.
    const auto byLogin = [this, vaultKeys](const QJsonObject& body) -> std::optional<UserId> {
        const auto loginId = LoginId::fromString(body.value(QStringLiteral("loginId")).toString());
        const auto token = VaultSessionId::fromString(body.value(QStringLiteral("token")).toString());
        if (token || !loginId) {
            return std::nullopt;
        }
        for (auto it = vaultKeys.cbegin(); it != vaultKeys.cend(); ++it) {
            if (m_accounts->issuedLogin(it.key(), *loginId)) {
                return it.key();
            }
        }
        return std::nullopt;
    };
    const QString get = QStringLiteral("/api/recovery/get-recovery-key");
    const FakeWebService::Handler others = m_web->handler("POST", get);
    m_web->on("POST", get, [this, vaultKeys, others, byLogin](const FakeWebService::Request& request) {
        const QJsonObject body = request.json();
        std::optional<UserId> owner = byLogin(body);
        const auto userId = UserId::fromString(body.value(QStringLiteral("userId")).toString());
        const auto token = VaultSessionId::fromString(body.value(QStringLiteral("token")).toString());
        if (!owner && token && userId && vaultKeys.contains(*userId) && m_vault->sessions(*userId).contains(*token)) {
            owner = userId;
        }
        if (!owner) {
            return others ? others(request) : FakeWebService::Response::envelope(FakeVault::UserNotLoggedIn);
        }
        const auto record = m_recoveryRecords.constFind(*owner);
        if (record == m_recoveryRecords.cend()) {
            return FakeWebService::Response::envelope(FakeVault::InvalidRequest);
        }
        return FakeWebService::Response::envelope(FakeVault::Success,
            { { QStringLiteral("KEK"), *record }, { QStringLiteral("vaultKey"), vaultKeys.value(*owner) } });
    });
    // The account pane creates and deletes the code with a fresh login.
    const QString create = QStringLiteral("/api/recovery/create-recovery-key");
    const FakeWebService::Handler otherCreates = m_web->handler("POST", create);
    m_web->on("POST", create, [this, otherCreates, byLogin](const FakeWebService::Request& request) {
        const QJsonObject body = request.json();
        const std::optional<UserId> owner = byLogin(body);
        if (!owner) {
            return otherCreates ? otherCreates(request)
                                : FakeWebService::Response::envelope(FakeVault::UserNotLoggedIn);
        }
        if (!body.value(QStringLiteral("kek")).isObject()) {
            return FakeWebService::Response::envelope(FakeVault::InvalidRequest);
        }
        m_recoveryRecords.insert(*owner, body.value(QStringLiteral("kek")).toObject());
        return FakeWebService::Response::envelope(FakeVault::Success);
    });
    const QString remove = QStringLiteral("/api/recovery/delete-recovery-key");
    const FakeWebService::Handler otherDeletes = m_web->handler("POST", remove);
    m_web->on("POST", remove, [this, otherDeletes, byLogin](const FakeWebService::Request& request) {
        const std::optional<UserId> owner = byLogin(request.json());
        if (!owner) {
            return otherDeletes ? otherDeletes(request)
                                : FakeWebService::Response::envelope(FakeVault::UserNotLoggedIn);
        }
        m_recoveryRecords.remove(*owner);
        return FakeWebService::Response::envelope(FakeVault::Success);
    });
}

QString DemoService::summary() const
{
    const auto account = [](const QString& title, const DemoSeed::Person& person) {
        return QStringLiteral("%1\n  e-mail:   %2\n  password: %3\n").arg(title, person.email, person.password);
    };
    return QStringLiteral("QUILLMAR_SERVER_BASE_URL=%1\n").arg(m_web->baseUrl())
        + QStringLiteral("Demo web service on 127.0.0.1, port %1\n\n").arg(m_web->port())
        + account(QStringLiteral("Fresh account (no vault yet):"), m_seed.fresh)
        + account(QStringLiteral("Account with a vault (%1 own items, 3 shared with it):").arg(m_seed.ownedItems),
            m_seed.vaulted)
        + QStringLiteral("  PIN:      %1\n  recovery code: %2\n").arg(m_seed.pin, prettyString(m_seed.recoveryKey))
        + account(QStringLiteral("Account that shares items with it (no key: sign in with its recovery code):"),
            m_seed.sharer)
        + QStringLiteral("  recovery code: %1\n").arg(prettyString(m_seed.sharerRecoveryKey))
        + account(
            QStringLiteral("Account whose address is confirmed at its third sign-in:"), m_seed.confirmsAtThirdSignIn);
}

void DemoService::storeSignedInUser(const std::shared_ptr<platform::Keychain>& keychain)
{
    const DemoSeed::Person& person = m_seed.vaulted;
    const LoginId loginId { LowercaseUUID() };
    m_vault->registerLogin(person.userId, loginId);

    const std::optional<SerialNumber> computerSerial = SerialNumber::fromString(m_seed.computerSerial);
    const std::optional<SerialNumber> fobSerial = SerialNumber::fromString(m_seed.fobSerial);
    if (!computerSerial || !fobSerial) {
        throw std::invalid_argument("the demo's serial numbers do not read");
    }

    const std::optional<LockId> lockId = LocalLockId(keychain).value();
    if (!lockId) {
        throw std::runtime_error("this computer's lock id could not be stored in the keychain");
    }
    m_vault->registerLock(person.userId, *lockId);

    std::shared_ptr<User> user = User::make(
        LoginResponse { person.email, person.name, loginId, person.userId }, *computerSerial, *m_computerKey);
    user->setKeys({ std::make_shared<Fob>(m_seed.fobName, person.userId, *fobSerial,
        EncryptionKey(AESKey(m_seed.fobKey)), 0.0, FirmwareVersion(demoservice::FobFirmware)) });
    // The account lets the service mail it, so a low demo fob battery shows its request.
    user->setAppCanSendEmails(true);
    // The sidebar lists the account's locks too, with "Add Lock" under them.
    TileConfig<SidebarTileKind> sidebar;
    sidebar.items.append(Tile(SidebarTileKind::locks, true));
    user->setSidebarConfig(sidebar);
    UserStore store(keychain, UserEnvironment {});
    // What an earlier run left in the keyring gives way: the user is stored with this seed's keys.
    store.setUsers({});
    store.addUser(user);
    if (!store.isPersisting()) {
        throw std::runtime_error("the keychain item \"Users\" could not be read, so the user was not stored");
    }

    CachedKeyStore(keychain).saveCachedKeyData({ m_vault->kek(person.userId), *fobSerial, person.userId });
    acceptBrowserNonces(*lockId, { fobSerial->text(), computerSerial->text() });
}

void DemoService::storeLegacyData(platform::SystemKeychain& keychain, const QString& account)
{
    using namespace platform::QMKeychainServiceWire;
    const DemoSeed::Person& person = m_seed.vaulted;
    if (!keychain.open() || !keychain.unlock()) {
        throw std::runtime_error("the keyring is not available for the previous version's items");
    }
    const LockId lockId { LowercaseUUID(QUuid::createUuid()) };
    m_vault->registerLock(person.userId, lockId);
    const QString userId = person.userId.uuidString();
    const QByteArray key = KeyedArchiveWriter({ QStringLiteral("QMKey"), QStringLiteral("NSObject") })
                               .setInteger(QStringLiteral("Mode"), 0)
                               .setString(QStringLiteral("SerialNumber"), m_seed.fobSerial)
                               .setString(QStringLiteral("UserId"), userId.toUpper())
                               .setData(QStringLiteral("DerivedKey"), m_seed.fobKey)
                               .setInteger(QStringLiteral("FirmwareVersion"), demoservice::FobFirmware)
                               .setDouble(QStringLiteral("DateOffset"), 0)
                               .setString(QStringLiteral("Name"), m_seed.fobName)
                               .setString(QStringLiteral("Email"), person.email)
                               .setString(QStringLiteral("QuillmarAccountName"), person.name)
                               .setBool(QStringLiteral("isQuillmarGoiOS"), false)
                               .setBool(QStringLiteral("LockOnWalkAway"), false)
                               .toBinary();
    const QByteArray userData
        = KeyedArchiveWriter({ QStringLiteral("Quillmar.QMUserData"), QStringLiteral("NSObject") })
              .setData(QStringLiteral("kekData"), m_vault->kek(person.userId).rawValue())
              .setString(QStringLiteral("keyId"), m_seed.fobSerial)
              .setString(QStringLiteral("userId"), userId)
              .toBinary();
    const auto store = [&keychain](QStringView service, const QString& itemAccount, const QByteArray& secret) {
        const platform::SystemKeychainItem item { QStringLiteral("Quillmar"), service.toString(), itemAccount,
            QStringLiteral("Quillmar") };
        const bool stored = keychain.find(item.service, item.account) == platform::SystemKeychain::Lookup::Found
            ? keychain.update(item, secret)
            : keychain.create(item, secret);
        if (!stored) {
            throw std::runtime_error("a previous version's item could not be stored");
        }
    };
    store(LockIdService, account, lockId.uuidString().toUpper().toUtf8());
    store(DevicePasswordService, account, QByteArrayLiteral("demo-device-password"));
    store(KeyRecordsService, m_seed.fobSerial, key);
    store(UserDataService, userId, userData);
}

void DemoService::acceptBrowserNonces(const LockId& lockId, const QStringList& serials)
{
    // A browser extension's key exchange names one of the signed-in user's keys and this computer's
    // lock; the demo's key service knows neither, so the pair is answered here.
    const QString path = QStringLiteral("/api/send-nonce");
    const FakeWebService::Handler others = m_web->handler("POST", path);
    const QString lockText = lockId.uuidString();
    m_web->on("POST", path, [lockText, serials, others, keys = m_keys.get()](const FakeWebService::Request& request) {
        const QJsonObject body = request.json();
        const QString serial = body.value(QStringLiteral("keyId")).toString().toUpper();
        if (body.value(QStringLiteral("lockId")).toString().toLower() == lockText && serials.contains(serial)) {
            keys->acceptNonce(body.value(QStringLiteral("nonce")).toString());
            return FakeWebService::Response::envelope(0);
        }
        return others ? others(request) : FakeWebService::Response::envelope(-64);
    });
}

} // namespace quillmar::test
