#include "tests/support/demo/DemoSeed.h"

#include <stdexcept>

#include <QJsonArray>

#include "core/Crypto/EllipticCurve.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Vault/VaultUser.h"

namespace quillmar::test {

namespace demoseed {

UserId fixedUser(const char* text)
{
    return UserId(*LowercaseUUID::fromString(QString::fromLatin1(text)));
}

// Sample sites for generated items, cycled through.
const char* const Sites[] = { "mail", "bank", "forum", "shop", "news", "travel", "music", "photos", "code", "cloud" };

QString host(const QString& site)
{
    return site + QStringLiteral(".example.com");
}

QJsonObject item(
    const QString& username, const QString& password, const QString& site, bool withOneTimeCode, bool pinProtected)
{
    const QString url = u"https://" + host(site);
    QJsonArray usages { QJsonObject { { QStringLiteral("type"), QStringLiteral("credWeb") },
        { QStringLiteral("url"), url }, { QStringLiteral("navigateUrl"), QString(url + QStringLiteral("/login")) } } };
    if (withOneTimeCode) {
        usages.append(QJsonObject { { QStringLiteral("type"), QStringLiteral("credOTPAuth") },
            { QStringLiteral("uri"),
                QStringLiteral(
                    "otpauth://totp/%1:%2?secret=JBSWY3DPEHPK3PXP&issuer=%1&algorithm=SHA1&digits=6&period=30")
                    .arg(site, username) } });
    }
    QJsonArray meta { QJsonObject { { QStringLiteral("type"), QStringLiteral("createdAt") },
        { QStringLiteral("data"), QJsonObject { { QStringLiteral("createdAt"), qint64(1'700'000'000'000) } } } } };
    if (pinProtected) {
        meta.append(QJsonObject { { QStringLiteral("type"), QStringLiteral("2fa") },
            { QStringLiteral("data"), QJsonObject { { QStringLiteral("enabled"), true } } } });
    }
    return { { QStringLiteral("type"), QStringLiteral("credBase") }, { QStringLiteral("username"), username },
        { QStringLiteral("password"), password }, { QStringLiteral("usages"), usages },
        { QStringLiteral("meta"), meta }, { QStringLiteral("users"), QJsonArray() } };
}

QJsonObject credential(const QString& serial, const QByteArray& key, const QString& name)
{
    return { { QStringLiteral("serialNumber"), serial },
        { QStringLiteral("aesKey"), QString::fromLatin1(key.toBase64()) }, { QStringLiteral("keyName"), name } };
}

quint32 permission(VaultUser::PermissionLevel level)
{
    return VaultUser::permissionOption(level).rawValue();
}

} // namespace demoseed

DemoSeed DemoSeed::make(int ownedItems)
{
    DemoSeed seed;
    seed.fresh = { QStringLiteral("new.user@example.com"), QStringLiteral("Fresh-Start-2026"),
        QStringLiteral("Nora New"), demoseed::fixedUser("5b0c8f1e-2a3d-4c6e-9f10-000000000001") };
    seed.vaulted = { QStringLiteral("ann.lee@example.com"), QStringLiteral("Tr33-Lantern-Quiet"),
        QStringLiteral("Ann Lee"), demoseed::fixedUser("5b0c8f1e-2a3d-4c6e-9f10-000000000002") };
    seed.sharer = { QStringLiteral("sam.share@example.com"), QStringLiteral("Copper-Harbor-71"),
        QStringLiteral("Sam Share"), demoseed::fixedUser("5b0c8f1e-2a3d-4c6e-9f10-000000000003") };
    seed.confirmsAtThirdSignIn = { QStringLiteral("late.confirm@example.com"), QStringLiteral("Maple-Orbit-Sand-4"),
        QStringLiteral("Leo Late"), demoseed::fixedUser("5b0c8f1e-2a3d-4c6e-9f10-000000000004") };
    seed.ownedItems = std::max(0, ownedItems);
    seed.pin = QStringLiteral("2468");
    seed.recoveryKey = RecoveryKey(SecureRandom::randomBytes(16));
    seed.sharerRecoveryKey = RecoveryKey(SecureRandom::randomBytes(16));
    seed.fobName = QStringLiteral("Demo Fob");
    seed.fobSerial = QStringLiteral("DE:40:F0:B0:00:01");
    // `fobKey` is agreed by the demo service, which holds the other half.
    const std::optional<EllipticCurve> fobPair = EllipticCurve::generateKeyPair();
    if (!fobPair) {
        throw std::runtime_error("the demo fob's key pair could not be made");
    }
    seed.fobPairingKey = fobPair->privateKey();
    seed.fobSalt = SecureRandom::randomBytes(16);
    seed.computerSerial = QStringLiteral("DE:40:C0:4D:00:01");
    seed.computerKey = SecureRandom::randomBytes(16);
    return seed;
}

QStringList DemoSeed::siteHosts()
{
    QStringList hosts;
    for (const char* site : demoseed::Sites) {
        hosts.append(demoseed::host(QString::fromLatin1(site)));
    }
    return hosts;
}

QJsonObject DemoSeed::vaultDescription() const
{
    using Level = VaultUser::PermissionLevel;
    QJsonArray vaultedItems;
    for (int i = 0; i < ownedItems; ++i) {
        const QString site = QString::fromLatin1(demoseed::Sites[i % std::size(demoseed::Sites)]);
        // Names stay distinct when the sites repeat.
        const QString username = i < qsizetype(std::size(demoseed::Sites)) ? QStringLiteral("ann.lee")
                                                                           : QStringLiteral("ann.lee.%1").arg(i);
        vaultedItems.append(QJsonObject { { QStringLiteral("payload"),
            demoseed::item(username, QStringLiteral("Demo-Password-%1").arg(i + 1), site, i % 3 == 1, i % 4 == 2) } });
    }

    const QString annId = vaulted.userId.uuidString();
    const auto sharedWithAnn = [&](Level level) {
        return QJsonArray { QJsonObject { { QStringLiteral("userId"), annId },
            { QStringLiteral("permission"), qint64(demoseed::permission(level)) } } };
    };
    const QJsonArray sharerItems {
        QJsonObject { { QStringLiteral("payload"),
                          demoseed::item(QStringLiteral("family"), QStringLiteral("Shared-Stream-9"),
                              QStringLiteral("stream"), false, false) },
            { QStringLiteral("sharedWith"), sharedWithAnn(Level::viewer) } },
        QJsonObject { { QStringLiteral("payload"),
                          demoseed::item(QStringLiteral("team"), QStringLiteral("Shared-Deploy-3"),
                              QStringLiteral("deploy"), true, false) },
            { QStringLiteral("sharedWith"), sharedWithAnn(Level::editor) } },
        QJsonObject { { QStringLiteral("payload"),
                          demoseed::item(QStringLiteral("treasurer"), QStringLiteral("Shared-Ledger-5"),
                              QStringLiteral("ledger"), false, true) },
            { QStringLiteral("sharedWith"), sharedWithAnn(Level::user) } },
    };

    const QJsonObject ann { { QStringLiteral("userId"), annId }, { QStringLiteral("email"), vaulted.email },
        { QStringLiteral("name"), vaulted.name }, { QStringLiteral("rsaFixture"), 1 },
        { QStringLiteral("credentials"),
            QJsonArray { demoseed::credential(fobSerial, fobKey, fobName),
                // This computer's own pair is the account's local credential, which has no name.
                demoseed::credential(computerSerial, computerKey, QString()) } },
        { QStringLiteral("items"), vaultedItems } };
    const QJsonObject sam { { QStringLiteral("userId"), sharer.userId.uuidString() },
        { QStringLiteral("email"), sharer.email }, { QStringLiteral("name"), sharer.name },
        { QStringLiteral("rsaFixture"), 2 }, { QStringLiteral("items"), sharerItems } };
    return { { QStringLiteral("accounts"), QJsonArray { ann, sam } } };
}

} // namespace quillmar::test
