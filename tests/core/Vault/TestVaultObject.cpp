#include <QTest>

#include <QJsonArray>
#include <QSignalSpy>

#include "core/Vault/VaultObject.h"
#include "tests/support/RecordingVaultItemEventLogger.h"

using namespace quillmar;
using namespace quillmar::test;

using UserPermission = VaultUser::PermissionOptions;

namespace {

const QString OtpUri = QStringLiteral("otpauth://totp/Example:ann?secret=JBSWY3DPEHPK3PXP&issuer=Example");
const QString ObjectPasskeyA = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString ObjectPasskeyB = QStringLiteral("4f2504e0-4f89-41d3-9a0c-0305e82c3302");

UserId objectOwner()
{
    return *UserId::fromString(QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
}

UserId other(int n)
{
    return *UserId::fromString(QStringLiteral("5c4d3e2f-1a0b-4c9d-8e7f-6a5b4c3d2e1%1").arg(n));
}

std::shared_ptr<VaultObject> objectItem(const QString& username, QList<VaultUsage> usages = {})
{
    auto object = VaultObject::make(objectOwner(), username, "pw");
    object->setUsages(usages);
    return object;
}

VaultUsage objectWeb(const QString& url, const QString& navigateUrl = {})
{
    return VaultUsage(CredWeb(url, navigateUrl));
}

VaultUsage objectPasskey(const QString& id)
{
    return VaultUsage(CredPasskey(QJsonObject { { "id", id }, { "rpId", "example.com" } }));
}

VaultUser entry(const UserId& id, const QString& name, quint32 permission)
{
    return VaultUser(id, name + "@example.com", name, UserPermission(permission));
}

PasswordEditingComponent form(const QString& username = "ann", const QString& password = "pw")
{
    PasswordEditingComponent component;
    component.username = username;
    component.password = password;
    return component;
}

// Stored times, all over a month old, and one ahead of any clock.
constexpr qint64 T0 = 1'600'000'000'000;
constexpr qint64 T1 = 1'650'000'000'000;
constexpr qint64 T2 = 1'700'000'000'000;
constexpr qint64 T3 = 1'710'000'000'000;
constexpr qint64 T4 = 1'720'000'000'000;
constexpr qint64 Future = 4'000'000'000'000;

QJsonObject timeMeta(const QString& kind, qint64 time)
{
    return QJsonObject { { "type", kind }, { "data", QJsonObject { { kind, time } } } };
}

// A stored credential of "ann", set by me or by someone not written down.
QJsonObject stored(const QString& password, qint64 changedTime, bool byMe = false)
{
    QJsonObject entry { { "username", "ann" }, { "password", password }, { "changedTime", changedTime } };
    if (byMe) {
        entry.insert(QStringLiteral("changedBy"), objectOwner().uuidString());
    }
    return entry;
}

QJsonObject credentialHistory(const QJsonArray& entries)
{
    return QJsonObject { { "type", "credentialHistory" }, { "data", entries } };
}

// The item's credential history in stored order, each entry as "username/password when by": "now" is
// the edit's time, the latest one written between `editStart` and `editEnd`.
QStringList storedHistory(const VaultObject& item, const QDateTime& editStart, const QDateTime& editEnd)
{
    const auto record = firstMeta<VaultMeta::PasswordHistory>(item.meta());
    const QList<PasswordHistoryItem> history = record ? record->history() : QList<PasswordHistoryItem>();
    std::optional<qint64> now;
    for (const PasswordHistoryItem& entry : history) {
        const qint64 ms = entry.changedTime().value_or(QDateTime()).toMSecsSinceEpoch();
        if (ms >= editStart.toMSecsSinceEpoch() && ms <= editEnd.toMSecsSinceEpoch()) {
            now = std::max(now.value_or(ms), ms);
        }
    }
    const QList<QPair<QString, qint64>> names { { "T0", T0 }, { "T1", T1 }, { "T2", T2 }, { "T3", T3 }, { "T4", T4 } };
    const auto when = [&](const std::optional<QDateTime>& time) -> QString {
        if (!time) {
            return QStringLiteral("undated");
        }
        const qint64 ms = time->toMSecsSinceEpoch();
        if (ms == now) {
            return QStringLiteral("now");
        }
        if (now && ms == *now - 1) {
            return QStringLiteral("now-1ms");
        }
        for (const auto& [name, value] : names) {
            if (ms == value) {
                return name;
            }
            if (ms == value + 1) {
                return name + QStringLiteral("+1ms");
            }
        }
        return QString::number(ms);
    };
    QStringList entries;
    for (const PasswordHistoryItem& entry : history) {
        const QString by = !entry.changedBy()     ? QStringLiteral("-")
            : *entry.changedBy() == objectOwner() ? QStringLiteral("me")
                                                  : entry.changedBy()->uuidString();
        entries.append(
            QStringLiteral("%1/%2 %3 %4").arg(entry.username(), entry.password(), when(entry.changedTime()), by));
    }
    return entries;
}

} // namespace

class TestVaultObject : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsAreEqualByIdOnly()
    {
        const auto a = objectItem("ann");
        const VaultObject sameId(objectOwner(), a->credId(), {},
            DecryptedVaultRawObject(QJsonObject { { "username", "bob" } }), a->aesKey());
        QVERIFY(*a == sameId);
        QCOMPARE(qHash(*a), qHash(sameId));
        QVERIFY(!(*a == *objectItem("ann")));
        QCOMPARE(a->aesKey().rawValue().size(), 32);
    }

    void titleComesFromTheFirstUsage_data()
    {
        QTest::addColumn<QList<VaultUsage>>("usages");
        QTest::addColumn<QString>("title");
        QTest::newRow("web url") << QList<VaultUsage> { objectWeb("https://www.example.com/login") } << "example.com";
        QTest::newRow("empty url, navigateUrl on a subdomain")
            << QList<VaultUsage> { objectWeb("", "https://login.shop.example.co.uk/a") } << "example.co.uk";
        QTest::newRow("empty web usage") << QList<VaultUsage> { objectWeb("") } << "ann";
        QTest::newRow("typed title") << QList<VaultUsage> { objectWeb("Bakery") } << "Bakery";
        QTest::newRow("android without name") << QList<VaultUsage> { VaultUsage(CredAndroid("com.example", "")) } << "";
        QTest::newRow("no usage") << QList<VaultUsage> {} << "ann";
    }

    void titleComesFromTheFirstUsage()
    {
        QFETCH(QList<VaultUsage>, usages);
        QFETCH(QString, title);
        QCOMPARE(objectItem("ann", usages)->title(), title);
    }

    // The memo is cleared on every change of the username or the usages.
    void titleFollowsChanges()
    {
        const auto object = objectItem("ann");
        QCOMPARE(object->title(), QStringLiteral("ann"));
        object->setUsername("bob");
        QCOMPARE(object->title(), QStringLiteral("bob"));
        object->setUsages({ objectWeb("https://example.org") });
        QCOMPARE(object->title(), QStringLiteral("example.org"));
    }

    void websiteAddressFollowsUsages()
    {
        const auto object = objectItem("ann");
        QVERIFY(!object->websiteURL());
        QVERIFY(!object->websiteURLText());
        object->setUsages({ objectWeb("http://example.org") });
        QCOMPARE(object->websiteURLText(), u"https://example.org"_qs);
        QCOMPARE(object->websiteURL().value_or(QUrl()), QUrl("https://example.org"));
        object->setUsages({ objectWeb("https://example.net/login") });
        QCOMPARE(object->websiteURLText(), u"https://example.net/login"_qs);
        object->setUsages({});
        QVERIFY(!object->websiteURL());
        QVERIFY(!object->websiteURLText());
    }

    void descriptionShowsTheIdInUpperCase()
    {
        const auto object = objectItem("ann");
        QCOMPARE(object->description(), object->credId().uuidString().toUpper() + ": ann");
    }

    void itemsSortByTitleThenUsername()
    {
        const auto titled = [](const QString& title, const QString& username) {
            return objectItem(username, { VaultUsage(CredAndroid("p", title)) });
        };
        QList<std::shared_ptr<VaultObject>> items { titled("beta", "ann"), titled("Alpha", "bob"),
            titled("alpha", "Ann") };
        std::sort(items.begin(), items.end(), [](const auto& l, const auto& r) { return *l < *r; });
        QStringList order;
        for (const auto& object : items) {
            order.append(object->title() + "/" + object->username());
        }
        QCOMPARE(order, (QStringList { "alpha/Ann", "Alpha/bob", "beta/ann" }));
    }

    void formBuildsAnOwnedItem()
    {
        RecordingVaultItemEventLogger logger;
        const TestVaultAccount account { objectOwner(), "Ann", "ann@example.com" };
        PasswordEditingComponent component = form();
        component.title = "My site";
        component.web = { CredWeb("https://example.com", "https://example.com/login") };
        component.note = "remember";
        component.OTPUri = OtpUri;
        const auto object = VaultObject::make(account, component, logger);

        QCOMPARE(object->users(),
            QList<VaultUser> { VaultUser(objectOwner(), "ann@example.com", "Ann", UserPermission::owner) });
        QCOMPARE(object->allCredWebs().first().url(), QStringLiteral("My site"));
        QCOMPARE(object->meta().size(), 2);
        QCOMPARE(object->meta().at(0).type(), VaultMeta::MetaType::createdAt);
        QCOMPARE(object->note(), QStringLiteral("remember"));
        QCOMPARE(object->OTPAuthURI(), OtpUri);
        QCOMPARE(logger.events.size(), 1);
        QCOMPARE(logger.events.first().second, QStringLiteral("https://example.com/login"));
        QVERIFY(object->isOwned());

        component.OTPUri = "otpauth://hotp/x?secret=JBSWY3DPEHPK3PXP";
        component.note.clear();
        const auto refused = VaultObject::make(account, component, logger);
        QVERIFY(!refused->OTPAuth());
        QCOMPARE(refused->meta().size(), 1);
        QCOMPARE(logger.events.size(), 1);
    }

    void permissionsForThisUser_data()
    {
        QTest::addColumn<QList<VaultUser>>("users");
        QTest::addColumn<QList<bool>>("flags"); // owned, shared, view, edit, share, delete
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("sharedWith");

        const VaultUser owner = entry(other(1), "Olga", 0x7FFFFFFF);
        const VaultUser zeta = entry(other(2), "zeta", 7);
        const VaultUser alpha = entry(other(3), "Alpha", 3);
        const VaultUser dunked = entry(other(4), "Dunk", 0);
        QTest::newRow("no entry") << QList<VaultUser> { owner, zeta }
                                  << QList<bool> { false, false, false, false, false, false } << "-" << QStringList {};
        QTest::newRow("editor 7") << QList<VaultUser> { owner, entry(objectOwner(), "Me", 7), zeta }
                                  << QList<bool> { false, true, true, true, false, false } << "Editor"
                                  << QStringList {};
        QTest::newRow("admin 15") << QList<VaultUser> { owner, entry(objectOwner(), "Me", 15), zeta, dunked, alpha }
                                  << QList<bool> { false, true, true, true, true, false } << "Admin"
                                  << QStringList { "Alpha", "zeta" };
        QTest::newRow("owner") << QList<VaultUser> { entry(objectOwner(), "Me", 0x7FFFFFFF), zeta, dunked, alpha }
                               << QList<bool> { true, false, true, true, true, true } << "Owner"
                               << QStringList { "Alpha", "zeta" };
        QTest::newRow("use and edit 5") << QList<VaultUser> { owner, entry(objectOwner(), "Me", 5) }
                                        << QList<bool> { false, true, false, true, false, false } << "Unknown 5"
                                        << QStringList {};
    }

    void permissionsForThisUser()
    {
        QFETCH(QList<VaultUser>, users);
        QFETCH(QList<bool>, flags);
        QFETCH(QString, label);
        QFETCH(QStringList, sharedWith);
        const auto object = objectItem("ann");
        object->setUsers(users);
        QCOMPARE((QList<bool> { object->isOwned(), object->isShared(), object->canView(), object->canEdit(),
                     object->canShare(), object->canDelete() }),
            flags);
        QCOMPARE(object->sharedPermissionLabel().value_or("-"), label);
        QStringList names;
        for (const VaultUser& user : object->sharedWith()) {
            names.append(user.name());
        }
        QCOMPARE(names, sharedWith);
        QVERIFY(object->owner());
    }

    void ownerIsTheFirstFullEntry()
    {
        const auto object = objectItem("ann");
        object->setUsers(
            { entry(other(2), "Two", 7), entry(other(1), "One", 0x7FFFFFFF), entry(other(3), "Three", 0x7FFFFFFF) });
        QCOMPARE(object->owner()->name(), QStringLiteral("One"));
        QCOMPARE(object->sharedByLabel(), QStringLiteral("One"));
    }

    // The record sent back keeps its owner, and an entry the given list repeats is not doubled.
    void addUsersKeepsTheOwnerAndAddsEachUserOnce()
    {
        const auto object = objectItem("ann");
        const VaultUser owner = entry(other(1), "Olga", 0x7FFFFFFF);
        const VaultUser mine = entry(objectOwner(), "Me", 15);
        object->setUsers({ owner, entry(other(2), "Old", 7), mine });
        QSignalSpy changed(object.get(), &VaultObject::usersChanged);
        object->addUsers({});
        QCOMPARE(object->users(), (QList<VaultUser> { owner, mine }));
        object->addUsers({ entry(other(3), "New", 3), mine, entry(other(3), "New", 3) });
        QCOMPARE(object->users(), (QList<VaultUser> { owner, mine, entry(other(3), "New", 3) }));
        QCOMPARE(changed.size(), 2);

        object->updateUser(entry(other(3), "New", 7));
        QCOMPARE(object->users().last().permission(), UserPermission(7));
        object->updateUser(entry(other(4), "Absent", 7));
        QCOMPARE(object->users().size(), 3);
    }

    // Usages the form cannot show (unknown kinds, passkeys after the first) survive an edit.
    void formEditKeepsWhatTheFormDoesNotCarry()
    {
        RecordingVaultItemEventLogger logger;
        const TestVaultAccount account { objectOwner(), "Ann", "ann@example.com" };
        const VaultUsage unknown(QJsonObject { { "type", "credFuture" }, { "x", 1 } });
        const auto object = objectItem("ann",
            { objectWeb("https://example.com"), objectPasskey(ObjectPasskeyA), unknown, objectPasskey(ObjectPasskeyB),
                VaultUsage(CredOTPAuth::withURI(OtpUri)) });
        object->setMeta({ VaultMeta(VaultMeta::TwoFactor(true)), VaultMeta(VaultMeta::TwoFactor(true)) });

        PasswordEditingComponent component = form("ann", "pw");
        component.web = { CredWeb("https://example.org", "") };
        component.passkey = *object->passkey();
        object->update(account, component, logger);

        QList<VaultUsage::UsageType> kinds;
        for (const VaultUsage& usage : object->usages()) {
            kinds.append(usage.type());
        }
        QCOMPARE(kinds,
            (QList<VaultUsage::UsageType> { VaultUsage::UsageType::credWeb, VaultUsage::UsageType::credPasskey,
                VaultUsage::UsageType::unknown, VaultUsage::UsageType::credPasskey }));
        QCOMPARE(object->usages().at(2).rawDictionary(), unknown.rawDictionary());
        QCOMPARE(object->usages().at(3).passkey()->id()->uuidString(), ObjectPasskeyB);
        QCOMPARE(object->title(), QStringLiteral("example.org"));
        QVERIFY(!firstMeta<VaultMeta::PasswordHistory>(object->meta()));
        QVERIFY(!object->meta().at(0).get<VaultMeta::TwoFactor>()->value());
        QVERIFY(object->meta().at(1).get<VaultMeta::TwoFactor>()->value());
        QVERIFY(object->updatedAt());

        component.password = "new";
        object->update(account, component, logger);
        const auto history = firstMeta<VaultMeta::PasswordHistory>(object->meta())->history();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.first().password(), QStringLiteral("new"));
        QCOMPARE(history.first().username(), QStringLiteral("ann"));
        QCOMPARE(history.last().password(), QStringLiteral("pw"));
    }

    // The history after an edit of an item opened from a stored payload, in stored order (newest
    // first), each entry as "username/password when by": the stored times by name, "now" for the
    // edit's, and the setter as "me" or "-" when none is written.
    void formEditKeepsTheReplacedCredential_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<QJsonArray>("meta");
        QTest::addColumn<QString>("newUsername");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QStringList>("history");

        const QJsonObject made = timeMeta("createdAt", T0);
        QTest::newRow("made without history, edited since")
            << "pw" << true << QJsonArray { made, timeMeta("updatedAt", T1) } << "ann"
            << "new" << QStringList { "ann/new now me", "ann/pw T0 me" };
        QTest::newRow("no date and no owner known") << "pw" << false << QJsonArray {} << "ann"
                                                    << "new" << QStringList { "ann/new now me", "ann/pw undated -" };
        QTest::newRow("already the newest entry")
            << "pw" << true << QJsonArray { made, credentialHistory({ stored("pw", T1, true), stored("older", T0) }) }
            << "ann"
            << "new" << QStringList { "ann/new now me", "ann/pw T1 me", "ann/older T0 -" };
        QTest::newRow("changed since by a writer that kept no history")
            << "pw" << true
            << QJsonArray { made, credentialHistory({ stored("older", T0) }), timeMeta("updatedAt", T2) } << "ann"
            << "new" << QStringList { "ann/new now me", "ann/pw T2 -", "ann/older T0 -" };
        QTest::newRow("last change dated before the newest entry")
            << "pw" << true << QJsonArray { credentialHistory({ stored("older", T2) }), timeMeta("updatedAt", T1) }
            << "ann"
            << "new" << QStringList { "ann/new now me", "ann/pw T2+1ms -", "ann/older T2 -" };
        QTest::newRow("created ahead by another computer's clock")
            << "pw" << true << QJsonArray { timeMeta("createdAt", Future) } << "ann"
            << "new" << QStringList { "ann/new now me", "ann/pw now-1ms me" };
        // All five stored entries are over a month old: the replaced one still sorts among the newest.
        QTest::newRow("five old entries")
            << "pw" << true
            << QJsonArray { credentialHistory(
                   { stored("o1", T0), stored("o2", T1), stored("o3", T2), stored("o4", T3), stored("o5", T4) }) }
            << "ann"
            << "new"
            << QStringList { "ann/new now me", "ann/pw T4+1ms -", "ann/o5 T4 -", "ann/o4 T3 -", "ann/o3 T2 -" };
        QTest::newRow("only the username changes") << "pw" << true << QJsonArray { made } << "ann2"
                                                   << "pw" << QStringList { "ann2/pw now me", "ann/pw T0 me" };
        QTest::newRow("no password to keep") << "" << true << QJsonArray { made } << "ann"
                                             << "new" << QStringList { "ann/new now me" };
        QTest::newRow("login unchanged: nothing added")
            << "pw" << true << QJsonArray { made, credentialHistory({ stored("older", T0) }) } << "ann"
            << "pw" << QStringList { "ann/older T0 -" };
    }

    void formEditKeepsTheReplacedCredential()
    {
        QFETCH(QString, password);
        QFETCH(bool, owned);
        QFETCH(QJsonArray, meta);
        QFETCH(QString, newUsername);
        QFETCH(QString, newPassword);
        QFETCH(QStringList, history);
        RecordingVaultItemEventLogger logger;
        const TestVaultAccount account { objectOwner(), "Ann", "ann@example.com" };
        const QList<VaultUser> users { entry(objectOwner(), "ann", owned ? 0x7FFFFFFFu : 0x7u) };
        const auto object = std::make_shared<VaultObject>(objectOwner(), VaultObjectId(), users,
            DecryptedVaultRawObject(QJsonObject { { "username", "ann" }, { "password", password }, { "meta", meta } }),
            makeAESKey<AESKey>());

        const QDateTime before = QDateTime::currentDateTimeUtc();
        PasswordEditingComponent component = PasswordEditingComponent::fromVaultObject(*object);
        component.username = newUsername;
        component.password = newPassword;
        object->update(account, component, logger);
        const QDateTime after = QDateTime::currentDateTimeUtc();

        QCOMPARE(storedHistory(*object, before, after), history);
    }

    // The main window's path: the first password of an item made from the add form is kept when it is
    // first replaced, dated by the item's creation, and stored as every other entry is.
    void firstPasswordOfANewItemIsKeptOnItsFirstChange()
    {
        RecordingVaultItemEventLogger logger;
        const TestVaultAccount account { objectOwner(), "Ann", "ann@example.com" };
        const auto object = VaultObject::make(account, form("ann", "first"), logger);
        const qint64 created = object->createdAt()->toMSecsSinceEpoch();
        // Each change a millisecond after the one before, as the history dates them to the millisecond.
        const auto nextMillisecond = [] {
            const QDateTime start = QDateTime::currentDateTimeUtc();
            QTRY_VERIFY(QDateTime::currentDateTimeUtc() > start);
        };
        nextMillisecond();

        PasswordEditingComponent component = PasswordEditingComponent::fromVaultObject(*object);
        component.title = QStringLiteral("Shop");
        object->update(account, component, logger);
        QVERIFY(!firstMeta<VaultMeta::PasswordHistory>(object->meta()));

        component.password = QStringLiteral("second");
        object->update(account, component, logger);
        nextMillisecond();
        component.password = QStringLiteral("third");
        object->update(account, component, logger);

        QJsonArray entries;
        for (const QJsonValue& record : object->decryptedVaultRawObject().rawDictionary().value(u"meta").toArray()) {
            if (record[u"type"].toString() == u"credentialHistory") {
                entries = record[u"data"].toArray();
            }
        }
        QCOMPARE(entries.size(), 3);
        QStringList passwords;
        for (const QJsonValue& written : entries) {
            passwords.append(written[u"password"].toString());
            QCOMPARE(written.toObject().keys(), (QStringList { "changedBy", "changedTime", "password", "username" }));
            QCOMPARE(written[u"changedBy"].toString(), objectOwner().uuidString());
            QVERIFY(written[u"changedTime"].isDouble());
        }
        QCOMPARE(passwords, (QStringList { "third", "second", "first" }));
        QCOMPARE(entries.last().toObject(),
            (QJsonObject { { "username", "ann" }, { "password", "first" }, { "changedBy", objectOwner().uuidString() },
                { "changedTime", created } }));
        QCOMPARE(object->lastPasswordUpdatedAt(),
            firstMeta<VaultMeta::PasswordHistory>(object->meta())->history().first().changedTime());
    }

    void browserLoginReplacesOnlyChangedFields()
    {
        const auto object = objectItem("ann", { objectWeb("https://example.com", "https://example.com/login") });
        QVERIFY(!object->update(CredWeb("https://example.com", "https://example.com/login")));
        QVERIFY(object->update(
            CredWeb("https://example.com", "https://example.com/login", AutofillData(QJsonObject { { "f", 1 } }))));
        QCOMPARE(object->usages().size(), 1);
        QVERIFY(object->update(CredWeb("https://example.org", "")));
        QCOMPARE(object->usages().size(), 2);
    }

    void mergingAnotherItemNeedsTheSameId()
    {
        const auto object = objectItem("ann");
        object->update(*objectItem("bob"));
        QCOMPARE(object->username(), QStringLiteral("ann"));
        const VaultObject fresher(objectOwner(), object->credId(), {},
            DecryptedVaultRawObject(QJsonObject { { "username", "bob" } }), object->aesKey());
        object->update(fresher);
        QCOMPARE(object->username(), QStringLiteral("bob"));
    }

    void favouriteNoteAndUseGoThroughMeta()
    {
        const auto object = objectItem("ann");
        object->toggleFavorite();
        QVERIFY(object->isFavorited());
        object->toggleFavorite();
        QVERIFY(!object->isFavorited());
        QVERIFY(firstMeta<VaultMeta::Favorite>(object->meta())->favoritedBy().isEmpty());

        object->setMeta({ VaultMeta(VaultMeta::Note::withNote("A")), VaultMeta(VaultMeta::Note::withNote("B")) });
        object->setNote(QStringLiteral("C"));
        QCOMPARE(object->meta().at(1).get<VaultMeta::Note>()->note(), QStringLiteral("B"));
        QCOMPARE(object->note(), QStringLiteral("C"));
        object->setNote(QString());
        QVERIFY(object->meta().isEmpty());
        QVERIFY(!object->note());

        object->updateUsage(std::optional<QString>("https://example.com"));
        object->updateUsage(std::nullopt);
        QCOMPARE(object->usageCount(), 2);
        QCOMPARE(object->totalUsageCount(), 2);
        QVERIFY(object->lastUsedAt());
        QCOMPARE(firstMeta<VaultMeta::UsageHistory>(object->meta())->history().size(), 2);
    }

    void countsAreReadForThisUser()
    {
        const auto object = objectItem("ann");
        QCOMPARE(object->usageCount(), 0);
        QVERIFY(!object->createdAt());
        object->setMeta(
            { VaultMeta(VaultMeta::UsageCount(other(1), 9)), VaultMeta(VaultMeta::UsageCount(objectOwner(), 4)),
                VaultMeta(VaultMeta::CreatedAt(QJsonObject { { "data", QJsonObject() } })),
                VaultMeta(VaultMeta::CreatedAt(QDateTime::currentDateTimeUtc())) });
        QCOMPARE(object->usageCount(), 0);
        QCOMPARE(object->totalUsageCount(), 9);
        QVERIFY(!object->createdAt());
    }

    void duplicateNeedsUsernameAndHost()
    {
        const auto object = objectItem("ann", { objectWeb("https://Example.com/a") });
        PasswordEditingComponent component = form();
        QVERIFY(!object->isDuplicated(component));
        component.web = { CredWeb("", "https://example.com/b") };
        QVERIFY(object->isDuplicated(component));
        component.username = "bob";
        QVERIFY(!object->isDuplicated(component));
    }

    // Only the leading scheme is made secure, and only web addresses are answered.
    void websiteAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("navigateUrl");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain scheme") << ""
                                      << "http://example.com/a"
                                      << "https://example.com/a";
        QTest::newRow("bare host") << ""
                                   << "example.com"
                                   << "https://example.com";
        QTest::newRow("address in the query") << ""
                                              << "http://example.com/?next=http://other.org"
                                              << "https://example.com/?next=http://other.org";
        QTest::newRow("url when no navigateUrl") << "http://example.org"
                                                 << ""
                                                 << "https://example.org";
        QTest::newRow("script") << ""
                                << "javascript:alert(1)"
                                << "";
        QTest::newRow("mail") << "mailto:ann@example.com"
                              << ""
                              << "";
    }

    void websiteAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, navigateUrl);
        QFETCH(QString, address);
        const auto answer = objectItem("ann", { objectWeb(url, navigateUrl) })->websiteURL();
        QCOMPARE(answer ? answer->toString() : QString(), address);
        // The text a summary keeps, read before the address was ever parsed.
        QCOMPARE(objectItem("ann", { objectWeb(url, navigateUrl) })->websiteURLText().value_or(QString()), address);
    }

    void accessorsTakeTheFirstOfAKind()
    {
        const auto object = objectItem("ann",
            { objectPasskey("not-a-uuid"), objectPasskey(ObjectPasskeyA), objectPasskey(ObjectPasskeyB),
                VaultUsage(CredAndroid("p", "P")) });
        QCOMPARE(object->passkey()->id()->uuidString(), ObjectPasskeyA);
        QVERIFY(!object->OTPAuth());
        QVERIFY(!object->OTPAuthURI());
        QCOMPARE(object->androidUsage()->prettyName(), QStringLiteral("P"));

        object->setMeta(
            { VaultMeta(QJsonObject { { "type", "archived" }, { "data", QJsonObject { { "archived", 1 } } } }) });
        QVERIFY(object->isArchived());
        PasswordHistoryItem used("a", "b", std::nullopt, std::nullopt);
        used.setLastUsed(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
        object->setMeta({ VaultMeta(VaultMeta::PasswordHistory(used)) });
        QCOMPARE(object->lastPasswordUpdatedAt(), QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
    }

    void wipingLeavesABufferSharedWithAnotherHolderAlone()
    {
        const auto object = VaultObject::make(objectOwner(), "ann", QString::fromLatin1("secret"));
        // A copy elsewhere (a text field, the clipboard's comparison copy) still shares the buffer.
        const QString copied = object->password();
        const auto alone = VaultObject::make(objectOwner(), "bob", QString::fromLatin1("secret"));
        const QString& own = alone->password();

        object->wipeSecrets();
        alone->wipeSecrets();

        QCOMPARE(copied, QStringLiteral("secret"));
        QCOMPARE(own, QString(6, QChar(0)));
        QCOMPARE(alone->aesKey().rawValue(), QByteArray(alone->aesKey().rawValue().size(), '\0'));
    }
};

QTEST_GUILESS_MAIN(TestVaultObject)
#include "TestVaultObject.moc"
