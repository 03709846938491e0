#include <QSignalSpy>
#include <QTest>

#include "app/Pairing/EnterRecoveryCodeForFirstTimePairViewModel.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Networking/SetupError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using State = EnterRecoveryCodeForFirstTimePairViewModel::State;

// The first pairing of a key asks for the recovery code only to open the vault key; against the fake
// service's vaulted account, with its real sealed recovery record.
class TestFirstTimeRecovery : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeKeyService> m_keys;
    std::optional<FakeKeyService::VaultedSeed> m_seed;
    std::unique_ptr<EnterRecoveryCodeForFirstTimePairViewModel> m_model;
    QStringList m_banners;
    ObservationToken m_bannerObservation;
    QList<DecryptedVaultKey> m_handed;

    EnterRecoveryCodeForFirstTimePairViewModel::Callback recorder()
    {
        return [this](const DecryptedVaultKey& key) { m_handed.append(key); };
    }

    int recoveryRequests() const { return m_web->requestsTo(QStringLiteral("/api/recovery/get-recovery-key")).size(); }

private Q_SLOTS:
    void init()
    {
        m_web = std::make_unique<FakeWebService>();
        m_keys = std::make_unique<FakeKeyService>(*m_web);
        m_seed.emplace(m_keys->seedVaultedAccount());
        m_model = std::make_unique<EnterRecoveryCodeForFirstTimePairViewModel>(
            m_seed->login, std::make_shared<RecoveryWebClient>(m_web->makeClient()));
        m_handed.clear();
        m_banners.clear();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification& notification) {
                const auto banner = notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
                m_banners.append(banner.title + QStringLiteral(" / ") + banner.detail);
            });
    }

    void cleanup()
    {
        m_bannerObservation = {};
        m_model.reset();
        m_keys.reset();
        m_web.reset();
    }

    void thePrintedCodeHandsOverTheVaultKey()
    {
        m_model->setRecoveryCodeString(displayString(m_seed->recoveryKey));
        QSignalSpy states(m_model.get(), &EnterRecoveryCodeForFirstTimePairViewModel::stateChanged);
        m_model->confirm(recorder());
        QCOMPARE(m_model->state(), State::loading);
        QTRY_COMPARE(m_model->state(), State::loaded);
        QCOMPARE(m_handed.size(), 1);
        QCOMPARE(m_handed.first().KEK(), m_keys->seededKek(m_seed->login.userId));
        QCOMPARE(states.size(), 2);
        QVERIFY(test::settled(BannerView::center()));
        QVERIFY(m_banners.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("code"); // "printed", "wrong" or literal text
        QTest::addColumn<int>("status"); // service answer, 0 for none scripted
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("banners");
        QTest::newRow("wrong code: no banner") << "wrong" << 0 << 1 << QStringList();
        QTest::newRow("unreadable: nothing sent") << "not a code" << 0 << 0 << QStringList();
        QTest::newRow("empty: nothing sent") << "" << 0 << 0 << QStringList();
        QTest::newRow("setup error: banner first")
            << "printed" << int(FakeKeyService::UserNotLoggedIn) << 1
            << QStringList { QStringLiteral("Setup Error / User Not Logged In") };
        QTest::newRow("other service error: no banner") << "printed" << -1 << 1 << QStringList();
    }
    void failures()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(QStringList, banners);
        if (code == QStringLiteral("printed"))
            code = prettyString(m_seed->recoveryKey);
        else if (code == QStringLiteral("wrong"))
            code = prettyString(RecoveryKey(QByteArray(16, '\x5a')));
        if (status != 0)
            m_keys->failNext(QStringLiteral("recovery/get-recovery-key"), status);
        m_model->setRecoveryCodeString(code);
        test::await(m_model->confirmAndWait(recorder()));
        QCOMPARE(m_model->state(), State::invalidCode);
        QCOMPARE(m_handed.size(), 0);
        QCOMPARE(recoveryRequests(), requests);
        // Banners reach their observers on the next turn of the event loop.
        QTRY_COMPARE(m_banners, banners);
        QVERIFY(test::settled(BannerView::center()));
        QCOMPARE(m_banners, banners);
        QCOMPARE(m_model->recoveryCodeString(), code);
    }

    void aSecondConfirmWhileLoadingIsIgnored()
    {
        m_model->setRecoveryCodeString(prettyString(m_seed->recoveryKey));
        m_model->confirm(recorder());
        m_model->confirm(recorder());
        QTRY_COMPARE(m_model->state(), State::loaded);
        QCOMPARE(m_handed.size(), 1);
        QCOMPARE(recoveryRequests(), 1);

        // A new submission after the end starts over.
        m_model->confirm(recorder());
        QTRY_COMPARE(m_handed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFirstTimeRecovery)
#include "TestFirstTimeRecovery.moc"
