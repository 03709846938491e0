#include <QTest>

#include "core/Account/AppContext.h"

using namespace quillmar;

class TestAppContext : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachHostKnowsWhetherItIsTheApplication_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<bool>("isMain");
        QTest::newRow("main application") << 0 << true;
        QTest::newRow("autofill without domains") << 1 << false;
        QTest::newRow("passkey sign-in") << 2 << false;
        QTest::newRow("passkey registration") << 3 << false;
    }
    void eachHostKnowsWhetherItIsTheApplication()
    {
        QFETCH(int, host);
        QFETCH(bool, isMain);
        const std::array<AppContext::State, 4> states { AppContext::Main {}, AppContext::Autofill {},
            AppContext::PasskeyLogin {
                { "example.com" }, { "Example.COM", "hash", UserVerificationPreference::Required, {} } },
            AppContext::PasskeyRegister { { "example.com", "ann", "handle", "hash", { -7, -257 } } } };
        const AppContext context(states.at(host));
        QCOMPARE(context.isMain(), isMain);
        QCOMPARE(context.isAutofill(), !isMain);
    }
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "TestAppContext.moc"
