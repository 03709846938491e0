#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "app/Onboarding/ChooseKeyTypeModel.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/AppTracking.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Networking/APIError.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using Destination = OnboardingNavigationViewModel::Destination;
using KeylessResult = ChooseKeyTypeModel::KeylessResult;

namespace {

class PageViewCounter : public AppTracking {
public:
    QList<PageEvent> pageViews;
    void logFailedEvent(AppEvents, const TrackingParameters&) override { }
    void logGeneralEvent(AppEvents, const TrackingParameters&) override { }
    void logPageView(PageEvent event, const TrackingParameters&) override { pageViews.append(event); }
    void logFailedRequest(RequestEvent, const TrackingParameters&) override { }
    void logSuccessfulRequest(RequestEvent, const TrackingParameters&) override { }
    void logAction(ActionEvent, const TrackingParameters&) override { }
    void setUserProperty(const QString&, const QString&) override { }
};

LoginResponse keyTypeLogin()
{
    return LoginResponse { QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
        LoginId(LowercaseUUID(QUuid("{11111111-1111-4111-8111-111111111111}"))),
        UserId(LowercaseUUID(QUuid("{22222222-2222-4222-8222-222222222222}"))) };
}

const PEM::PublicKey vaultPublicKey { QStringLiteral("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----") };

} // namespace

class TestChooseKeyType : public QObject {
    Q_OBJECT

    std::shared_ptr<PageViewCounter> m_tracker;
    std::unique_ptr<OnboardingNavigationViewModel> m_navigation;
    std::shared_ptr<UserStore> m_userStore;
    QStringList m_banners;
    ObservationToken m_bannerObservation;
    int m_setUps = 0;

    ChooseKeyTypeModel::KeylessSetUp answering(std::function<KeylessResult()> answer)
    {
        return [this, answer]() -> QCoro::Task<KeylessResult> {
            ++m_setUps;
            QTimer delay;
            delay.setSingleShot(true);
            delay.start(std::chrono::milliseconds(10));
            co_await delay;
            co_return answer();
        };
    }

private Q_SLOTS:
    void init()
    {
        m_tracker = std::make_shared<PageViewCounter>();
        m_navigation = std::make_unique<OnboardingNavigationViewModel>(OnboardingType::login(), m_tracker);
        m_userStore = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_setUps = 0;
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
        m_navigation.reset();
    }

    void keyButtonsPushTheirPagesAndReportOnce()
    {
        ChooseKeyTypeModel model(
            keyTypeLogin(), *m_navigation, answering([] { return KeylessResult::alreadySignedIn(); }), m_userStore);
        model.chooseQuillmarGo();
        model.chooseFob();
        const QList<Destination> expected { Destination::KeySearching { keyTypeLogin(), true },
            Destination::FobInstruction { keyTypeLogin() } };
        QList<Destination> pushed;
        for (const QVariant& value : m_navigation->path())
            pushed.append(value.value<Destination>());
        QCOMPARE(pushed, expected);
        QCOMPARE(m_tracker->pageViews, (QList<PageEvent> { PageEvent::fobSearching, PageEvent::pairFobInstructions }));
        QCOMPARE(m_setUps, 0);
    }

    void keylessOutcomes()
    {
        m_navigation->push(Destination::AddAccount {});
        const auto user = User::make(keyTypeLogin());

        ChooseKeyTypeModel signingIn(
            keyTypeLogin(), *m_navigation, answering([user] { return KeylessResult::signedIn(user); }), m_userStore);
        QSignalSpy completed(&signingIn, &ChooseKeyTypeModel::signInCompleted);
        test::await(signingIn.useWithoutKey());
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().first().value<std::shared_ptr<User>>(), user);

        ChooseKeyTypeModel recovering(keyTypeLogin(), *m_navigation,
            answering([] { return KeylessResult::needRecoveryCode(vaultPublicKey); }), m_userStore);
        test::await(recovering.useWithoutKey());
        QCOMPARE(m_navigation->path().last().value<Destination>(),
            Destination(Destination::ConfirmRecoveryCode { keyTypeLogin(), vaultPublicKey }));

        ChooseKeyTypeModel here(
            keyTypeLogin(), *m_navigation, answering([] { return KeylessResult::alreadySignedIn(); }), m_userStore);
        QSignalSpy already(&here, &ChooseKeyTypeModel::alreadySignedIn);
        test::await(here.useWithoutKey());
        QCOMPARE(already.size(), 1);

        ChooseKeyTypeModel gone(
            keyTypeLogin(), *m_navigation, answering([] { return KeylessResult::notLoggedIn(); }), m_userStore);
        test::await(gone.useWithoutKey());
        QVERIFY(m_navigation->path().isEmpty());
        QVERIFY(test::settled(BannerView::center()));
        QVERIFY(m_banners.isEmpty());
    }

    void keylessFailureIsABannerAndThePageComesBack()
    {
        ChooseKeyTypeModel model(
            keyTypeLogin(), *m_navigation,
            [this]() -> QCoro::Task<KeylessResult> {
                ++m_setUps;
                QTimer delay;
                delay.setSingleShot(true);
                delay.start(std::chrono::milliseconds(10));
                co_await delay;
                throw APIError(APIErrorCode::invalidRequest);
            },
            m_userStore);
        auto first = model.useWithoutKey();
        QVERIFY(model.isPairingWithoutLock());
        // The page is disabled while the set-up runs: nothing reacts.
        auto second = model.useWithoutKey();
        model.chooseFob();
        test::await(std::move(second));
        test::await(std::move(first));
        QCOMPARE(m_setUps, 1);
        QVERIFY(m_navigation->path().isEmpty());
        QVERIFY(!model.isPairingWithoutLock());
        QTRY_COMPARE(m_banners, QStringList { QStringLiteral("Server Error / Invalid Request") });
    }

    void keylessButtonHidesForAnAccountAlreadyHere()
    {
        ChooseKeyTypeModel model(
            keyTypeLogin(), *m_navigation, answering([] { return KeylessResult::alreadySignedIn(); }), m_userStore);
        QVERIFY(!model.isAccountOnThisComputer());
        LoginResponse someoneElse = keyTypeLogin();
        someoneElse.userId = UserId(LowercaseUUID());
        m_userStore->setUsers({ User::make(someoneElse) });
        QVERIFY(!model.isAccountOnThisComputer());
        m_userStore->setUsers({ User::make(someoneElse), User::make(keyTypeLogin()) });
        QVERIFY(model.isAccountOnThisComputer());
    }
};

QTEST_GUILESS_MAIN(TestChooseKeyType)
#include "TestChooseKeyType.moc"
