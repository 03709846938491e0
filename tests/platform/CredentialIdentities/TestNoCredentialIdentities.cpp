#include <QTest>

#include "base/LogStore.h"
#include "platform/CredentialIdentities/linux/NoCredentialIdentities.h"
#include "tests/support/LogLines.h"

using namespace quillmar;

class TestNoCredentialIdentities : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isDisabledAndSaysSoOnce()
    {
        LogStore::shared().clear();
        platform::NoCredentialIdentities identities;

        QVERIFY(!identities.isEnabled());
        identities.save({ platform::PasswordCredentialIdentity { { "example.com" }, "ann", "id", 1 } });
        QVERIFY(!identities.isEnabled());

        QCOMPARE(test::logLines(u"Autofill").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNoCredentialIdentities)
#include "TestNoCredentialIdentities.moc"
