#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "app/Onboarding/ConfirmRecoveryCodeViewModel.h"
#include "app/Onboarding/RecoveryServiceProtocol.h"
#include "base/LogStore.h"
#include "core/Account/LoginResponse.h"
#include "core/Account/User.h"
#include "core/Networking/SetupError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using Outcome = ConfirmRecoveryCodeViewModel::Outcome;

namespace {

// A strategy that answers as scripted and keeps the codes it was given.
class ScriptedRecovery : public RecoveryServiceProtocol {
public:
    std::function<std::shared_ptr<User>()> answer;
    QList<RecoveryKey> received;
    // Answers on a later turn of the event loop, as a strategy over the network does.
    bool suspends = false;

    QString prompt() const override { return QStringLiteral("prompt"); }
    QCoro::Task<std::shared_ptr<User>> confirm(RecoveryKey recoveryKey) override
    {
        received.append(recoveryKey);
        auto script = answer;
        if (suspends) {
            QTimer later;
            later.setSingleShot(true);
            later.start(1);
            co_await later;
        }
        co_return script();
    }
};

const QString readableCode = QStringLiteral("0A1B-2C3D-4E5F-6071-8293-A4B5-C6D7-E8F9");

} // namespace

class TestConfirmRecoveryCode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void outcomes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("script"); // user, wrongCode, notLoggedIn
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("invalidCode");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("logged");
        QTest::newRow("signed in") << readableCode << "user" << int(Outcome::Kind::signedIn) << false << 1 << false;
        QTest::newRow("wrong code") << readableCode << "wrongCode" << int(Outcome::Kind::failed) << true << 1 << true;
        QTest::newRow("not logged in") << readableCode << "notLoggedIn" << int(Outcome::Kind::startOver) << false << 1
                                       << false;
        QTest::newRow("empty") << ""
                               << "user" << int(Outcome::Kind::failed) << true << 0 << false;
        QTest::newRow("unreadable") << "not a code"
                                    << "user" << int(Outcome::Kind::failed) << true << 0 << false;
    }
    void outcomes()
    {
        QFETCH(QString, code);
        QFETCH(QString, script);
        QFETCH(int, kind);
        QFETCH(bool, invalidCode);
        QFETCH(int, requests);
        QFETCH(bool, logged);
        auto service = std::make_shared<ScriptedRecovery>();
        const auto user = User::make(LoginResponse { QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
            LoginId(LowercaseUUID()), UserId(LowercaseUUID()) });
        service->answer = [script, user]() -> std::shared_ptr<User> {
            if (script == QStringLiteral("wrongCode"))
                throw std::runtime_error("AES-GCM authentication failed");
            if (script == QStringLiteral("notLoggedIn"))
                throw SetupError(SetupErrorCode::userNotLoggedIn);
            return user;
        };
        ConfirmRecoveryCodeViewModel model(service);
        model.setRecoveryCodeString(code);
        const Outcome outcome = test::await(model.confirm());
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.user, kind == int(Outcome::Kind::signedIn) ? user : nullptr);
        QCOMPARE(model.invalidCode(), invalidCode);
        QCOMPARE(service->received.size(), requests);
        QCOMPARE(model.recoveryCodeString(), code);
        const QStringList errors = test::logLines(u"Generic", LogLevel::Error);
        QCOMPARE(errors.size(), logged ? 1 : 0);
        if (logged)
            QVERIFY(errors.first().startsWith(QStringLiteral("Failed to confirm recovery key: ")));
        // No log line carries the code, in any of its forms.
        for (const QString& line : test::logLines(u"Generic")) {
            QVERIFY(!line.contains(QStringLiteral("0A1B")));
            QVERIFY(!line.contains(QStringLiteral("0a1b")));
        }
    }

    // The user of a strategy that suspends reaches the outcome intact, held only by it and the test.
    void aSuspendedStrategysUserArrivesWhole()
    {
        auto service = std::make_shared<ScriptedRecovery>();
        service->suspends = true;
        auto user = User::make(LoginResponse { QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
            LoginId(LowercaseUUID()), UserId(LowercaseUUID()) });
        service->answer = [user] { return user; };
        ConfirmRecoveryCodeViewModel model(service);
        model.setRecoveryCodeString(readableCode);
        const Outcome outcome = test::await(model.confirm());
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::signedIn));
        QCOMPARE(outcome.user, user);
        service->answer = {};
        QCOMPARE(user.use_count(), 2);
        QCOMPARE(outcome.user->email(), QStringLiteral("ada@example.com"));
    }

    void aReadableCodeClearsTheInvalidMark()
    {
        auto service = std::make_shared<ScriptedRecovery>();
        service->answer = [] { return std::shared_ptr<User>(); };
        ConfirmRecoveryCodeViewModel model(service);
        test::await(model.confirm());
        QVERIFY(model.invalidCode());
        model.setRecoveryCodeString(readableCode.toLower().replace(QStringLiteral("-"), QString()));
        test::await(model.confirm());
        QVERIFY(!model.invalidCode());
    }
};

QTEST_GUILESS_MAIN(TestConfirmRecoveryCode)
#include "TestConfirmRecoveryCode.moc"
