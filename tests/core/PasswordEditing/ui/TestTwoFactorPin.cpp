#include <QSignalSpy>
#include <QTest>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Account/AppContext.h"
#include "core/Account/ConfirmTwoFactorPinViewModel.h"
#include "core/Account/TwoFactorChecker.h"
#include "core/Account/TwoFactorClient.h"
#include "core/Account/TwoFactorProtectedItem.h"
#include "core/Account/User.h"
#include "core/Account/VaultSessionManagerProtocol.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordEditing/PinEntryRule.h"
#include "core/PasswordEditing/ui/ConfirmTwoFactorPINView.h"
#include "core/PasswordEditing/ui/PINViewContainer.h"
#include "core/PasswordEditing/ui/TwoFactorAlert.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/LogLines.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using test::FakeWebService;
using Response = FakeWebService::Response;

namespace {

const QString CheckPath = QStringLiteral("/api/2fa/check");

// The account's session manager as far as the PIN goes: the real two-factor client against the fake
// web service, with a fixed vault session.
class WebPinSessionManager : public VaultSessionManagerProtocol {
public:
    WebPinSessionManager(UserId userId, std::shared_ptr<NetworkingClient> client)
        : m_userId(std::move(userId))
        , m_client(std::move(client))
    {
    }
    QCoro::Task<QList<std::shared_ptr<VaultObject>>> getAllVaultObjects() override { co_return {}; }
    QCoro::Task<bool> getTwoFactorStatus() override { co_return true; }
    QCoro::Task<> confirmPin(QString pin) override
    {
        auto checking = m_client.twoFactorCheck(m_userId, m_session, std::move(pin));
        co_await std::move(checking);
    }
    QCoro::Task<> setTwoFactorPIN(QString, QString) override { co_return; }

    VaultSessionId m_session { QUuid::createUuid() };

private:
    UserId m_userId;
    TwoFactorClient m_client;
};

struct ProtectedItem : TwoFactorProtectedItem {
    bool is2FAEnabled() const override { return true; }
    QString title() const override { return QStringLiteral("Bank"); }
};

// Banners requested while it lives.
struct PinBannerLog {
    PinBannerLog()
        : token(NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), &context, [this](const Notification& note) {
                const auto data = note.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
                banners.append(data.title + QStringLiteral(" / ") + data.detail);
            }))
    {
    }
    QObject context;
    QStringList banners;
    ObservationToken token;
};

} // namespace

// The PIN boxes' rule, the PIN screen against the fake web service's "2fa/check", and its
// presentation for a screen's two-factor checker.
class TestTwoFactorPin : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::shared_ptr<User> m_user;
    test::ManualClock m_clock;

    // A PIN screen in a window of its own, reporting into `results`.
    struct Screen {
        // Before the window: closing it as it goes reports a last result.
        QList<bool> results;
        QWidget window;
        ConfirmTwoFactorPINView* view;

        explicit Screen(const std::shared_ptr<User>& user)
        {
            auto* model = new ConfirmTwoFactorPinViewModel(user, [this](bool confirmed) { results.append(confirmed); });
            view = new ConfirmTwoFactorPINView(model, &window);
            window.resize(400, 200);
            window.show();
        }
        QLineEdit* field() const { return view->findChild<QLineEdit*>(QStringLiteral("pinField")); }
        bool invalidPinShown() const
        {
            return view->findChild<QLabel*>(QStringLiteral("invalidPinLabel"))->property("shown").toBool();
        }
    };

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        const UserId id { QUuid::createUuid() };
        m_user = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), id, {});
        m_user->setSessionManager(std::make_shared<WebPinSessionManager>(id, m_service->makeClient()));
    }

    void boxesReportACompletePinOncePerChange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("callbacks");
        QTest::newRow("two digits") << "12"
                                    << "12" << 0;
        QTest::newRow("leading letter trimmed to three") << "a123"
                                                         << "123" << 0;
        QTest::newRow("five digits kept, not cut") << "12345"
                                                   << "12345" << 0;
        QTest::newRow("four digits") << "1234"
                                     << "1234" << 1;
        QTest::newRow("pasted with spaces") << " 1234 "
                                            << "1234" << 1;
        QTest::newRow("letter inside stays") << "12a4"
                                             << "12a4" << 1;
        // Characters as a reader sees them, one box each.
        QTest::newRow("emoji inside counts once") << u"12\U0001F600"
                                                     "4"_qs
                                                  << u"12\U0001F600"
                                                     "4"_qs
                                                  << 1;
        QTest::newRow("accent inside counts once") << u"12e\u03014"_qs << u"12e\u03014"_qs << 1;
        QTest::newRow("digits outside the basic plane")
            << u" \U0001D7CF\U0001D7D0\U0001D7D1\U0001D7D2 "_qs << u"\U0001D7CF\U0001D7D0\U0001D7D1\U0001D7D2"_qs << 1;
        QTest::newRow("three characters, four units") << u"1\U0001F600"
                                                         "2"_qs
                                                      << u"1\U0001F600"
                                                         "2"_qs
                                                      << 0;
        QTest::newRow("emoji at an end trimmed") << u"\U0001F600"
                                                    "123"_qs
                                                 << u"123"_qs << 0;
    }
    void boxesReportACompletePinOncePerChange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, callbacks);
        QCOMPARE(PinEntryRule::trimmed(typed), kept);

        int calls = 0;
        auto* field = new QLineEdit;
        PINViewContainer boxes(
            4, [&calls] { ++calls; }, field);
        QCOMPARE(boxes.visibleDots(), 4);
        // One change, as a paste makes it: the trim's own rewrite is not a second entry.
        field->insert(typed);
        QCOMPARE(boxes.pin(), kept);
        QCOMPARE(calls, callbacks);
        QCOMPARE(boxes.visibleDots(), std::max(0, 4 - int(PinEntryRule::characterCount(kept))));
    }

    // A masked PIN is corrected whole: Backspace empties the box, and only a PIN typed again in full
    // reports again.
    // The boxes are one block in the input container colour with rounded corners: its corners show what
    // lies behind it, its edges between them are filled.
    void boxesAreARoundedBlockInTheInputColour()
    {
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette behind = host.palette();
        behind.setColor(QPalette::Window, Qt::magenta);
        host.setPalette(behind);
        auto* layout = new QVBoxLayout(&host);
        auto* boxes = new PINViewContainer(
            4, [] {}, new QLineEdit);
        layout->addWidget(boxes);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage drawn = host.grab(boxes->geometry()).toImage();
        const QColor fill = colorOf(ColorName::inputContainerColor);
        for (const QPoint corner : { QPoint(0, 0), QPoint(drawn.width() - 1, 0), QPoint(0, drawn.height() - 1),
                 QPoint(drawn.width() - 1, drawn.height() - 1) }) {
            QVERIFY(drawn.pixelColor(corner) != fill);
        }
        for (const QPoint edge : { QPoint(drawn.width() / 2, 0), QPoint(0, drawn.height() / 2),
                 QPoint(drawn.width() - 1, drawn.height() / 2), QPoint(drawn.width() / 2, drawn.height() - 1) }) {
            QCOMPARE(drawn.pixelColor(edge), fill);
        }
    }

    void retypingThePinReportsAgainButNotWhileSuspended()
    {
        int calls = 0;
        auto* field = new QLineEdit;
        PINViewContainer boxes(
            4, [&calls] { ++calls; }, field);
        QTest::keyClicks(field, QStringLiteral("1234"));
        QCOMPARE(calls, 1);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(boxes.pin(), QString());
        QCOMPARE(boxes.visibleDots(), 4);
        QTest::keyClicks(field, QStringLiteral("4"));
        QCOMPARE(calls, 1);
        QTest::keyClicks(field, QStringLiteral("321"));
        QCOMPARE(boxes.pin(), QStringLiteral("4321"));
        QCOMPARE(calls, 2);
        boxes.setSuspended(true);
        boxes.setPin(QStringLiteral("5678"));
        QCOMPARE(calls, 2);
    }

    void checkAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("invalidPin");
        QTest::addColumn<QString>("banner");
        QTest::newRow("wrong PIN") << -222 << true << "";
        QTest::newRow("no PIN set") << -225 << false << "TwoFactor Error / PIN is not set up";
    }
    void checkAnswers()
    {
        QFETCH(int, status);
        QFETCH(bool, invalidPin);
        QFETCH(QString, banner);
        m_service->on("POST", CheckPath, Response::envelope(status));
        PinBannerLog log;
        Screen screen(m_user);

        QTest::keyClicks(screen.field(), QStringLiteral("123"));
        QCOMPARE(m_service->requests().size(), 0);
        QTest::keyClicks(screen.field(), QStringLiteral("4"));
        QVERIFY(screen.view->isChecking());
        QTRY_VERIFY(!screen.view->isChecking());

        const auto requests = m_service->requestsTo(CheckPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().json().value(QStringLiteral("PIN")).toString(), QStringLiteral("1234"));
        QCOMPARE(requests.first().json().value(QStringLiteral("userId")).toString(), m_user->id().uuidString());
        QCOMPARE(screen.field()->text(), QString());
        QCOMPARE(screen.invalidPinShown(), invalidPin);
        QTRY_COMPARE(log.banners, banner.isEmpty() ? QStringList() : QStringList { banner });
        QVERIFY(screen.results.isEmpty());
        QVERIFY(screen.window.isVisible());

        // The message stays while the next PIN is typed, and hides only once its check starts.
        m_service->on("POST", CheckPath, Response::envelope(-222).delayedBy(100));
        QTest::keyClicks(screen.field(), QStringLiteral("567"));
        QCOMPARE(screen.invalidPinShown(), invalidPin);
        QTest::keyClicks(screen.field(), QStringLiteral("8"));
        QVERIFY(!screen.invalidPinShown());
        QTRY_VERIFY(!screen.view->isChecking());
        QVERIFY(screen.invalidPinShown());
    }

    void acceptedPinIsToldOnceAndClosesTheWindow()
    {
        m_service->on("POST", CheckPath, Response::envelope(0));
        auto* screen = new Screen(m_user);
        screen->window.setAttribute(Qt::WA_DeleteOnClose, false);
        QTest::keyClicks(screen->field(), QStringLiteral("1234"));
        QTRY_VERIFY(!screen->window.isVisible());
        QCOMPARE(screen->results, QList<bool> { true });
        delete screen; // the view goes too: no second report
    }

    void nothingIsSentWhileACheckRuns()
    {
        m_service->on("POST", CheckPath, Response::envelope(-222).delayedBy(200));
        Screen screen(m_user);
        QTest::keyClicks(screen.field(), QStringLiteral("1234"));
        QVERIFY(screen.field()->isReadOnly());
        QTest::keyClicks(screen.field(), QStringLiteral("9"));
        screen.view->findChild<PINViewContainer*>()->setPin(QStringLiteral("5678"));
        QTRY_VERIFY(!screen.view->isChecking());
        QCOMPARE(m_service->requestsTo(CheckPath).size(), 1);
    }

    void closingWithoutAPinTellsFalseOnce()
    {
        Screen screen(m_user);
        screen.window.close();
        QCOMPARE(screen.results, QList<bool> { false });
        screen.window.show();
        screen.window.close();
        QCOMPARE(screen.results, QList<bool> { false });
    }

    void alertPresentsAndRunsTheWaitingActionOnce_data()
    {
        QTest::addColumn<bool>("main");
        QTest::newRow("main application: popover") << true;
        QTest::newRow("autofill: sheet") << false;
    }
    void alertPresentsAndRunsTheWaitingActionOnce()
    {
        QFETCH(bool, main);
        m_service->on("POST", CheckPath, Response::envelope(0));
        QWidget window;
        window.resize(700, 500);
        window.show();
        auto settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        TwoFactorChecker checker(m_user, settings, [] { return nullptr; });
        const AppContext context(main ? AppContext::State(AppContext::Main {})
                                      : AppContext::State(AppContext::Autofill { { QStringLiteral("a.com") } }));
        auto* alert = new TwoFactorAlert(&window, checker, context, NotificationCenter::defaultCenter(), m_clock);

        int runs = 0;
        checker.checkTwoFactorPin(ProtectedItem {}, [&runs] { ++runs; });
        QWidget* shown = alert->presentation();
        QVERIFY(shown);
        if (main) {
            QVERIFY(qobject_cast<QFrame*>(shown) && !qobject_cast<QDialog*>(shown));
            QVERIFY(shown->width() >= 320 && shown->width() <= 430);
        } else {
            QVERIFY(qobject_cast<QDialog*>(shown));
        }
        QTest::keyClicks(shown->findChild<QLineEdit*>(QStringLiteral("pinField")), QStringLiteral("1234"));
        QTRY_VERIFY(!alert->presentation());
        QCOMPARE(runs, 1);
        QVERIFY(!checker.checkingTwoFactor());
        checker.twoFactorConfirmed();
        QCOMPARE(runs, 1);
    }

    void closingTheAlertLeavesTheActionWaiting_data()
    {
        QTest::addColumn<bool>("main");
        QTest::newRow("popover") << true;
        QTest::newRow("sheet") << false;
    }
    void closingTheAlertLeavesTheActionWaiting()
    {
        QFETCH(bool, main);
        QWidget window;
        window.show();
        auto settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        TwoFactorChecker checker(m_user, settings, [] { return nullptr; });
        const AppContext context(main ? AppContext::State(AppContext::Main {})
                                      : AppContext::State(AppContext::Autofill { { QStringLiteral("a.com") } }));
        auto* alert = new TwoFactorAlert(&window, checker, context, NotificationCenter::defaultCenter(), m_clock);
        int runs = 0;
        const qsizetype checksBefore = test::requestsMade(u"2fa/check");
        checker.checkTwoFactorPin(ProtectedItem {}, [&runs] { ++runs; });
        QVERIFY(alert->presentation());
        QTest::keyClick(alert->presentation(), Qt::Key_Escape);
        QTRY_VERIFY(!alert->presentation());
        QVERIFY(test::drained(&checker, 3));
        QVERIFY(!checker.checkingTwoFactor());
        QCOMPARE(runs, 0);
        QCOMPARE(test::requestsMade(u"2fa/check"), checksBefore);
        QCOMPARE(m_service->requests().size(), 0);

        // The next protected step asks again.
        checker.checkTwoFactorPin(ProtectedItem {}, [&runs] { ++runs; });
        QVERIFY(alert->presentation());
    }
};

QTEST_MAIN(TestTwoFactorPin)
#include "TestTwoFactorPin.moc"
