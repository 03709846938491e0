#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app/BridgeProtocol/AuthenticateForBrowserExtensionViewModel.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/BridgeProtocol/ui/AuthenticateForBrowserExtensionView.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using Response = quillmar::test::FakeWebService::Response;

namespace {

const QString ViewUserId = QStringLiteral("00000000-0000-4000-8000-000000000301");

QByteArray acceptedLogin()
{
    return QJsonDocument(QJsonObject { { "status", 0 }, { "email", "ann@example.com" }, { "name", "Ann" },
                             { "userId", ViewUserId }, { "loginId", ViewUserId } })
        .toJson();
}

} // namespace

// The "authUser" window: its texts, its one check at a time, and how it closes and answers.
class TestAuthenticateForBrowserExtensionView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::FakeWebService> m_service;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_user;
    std::unique_ptr<AuthenticateForBrowserExtensionView> m_view;
    int m_dismissals = 0;
    ObservationToken m_dismissed;

    QLineEdit* field() const { return m_view->findChild<QLineEdit*>(QStringLiteral("authUserPassword")); }

    bool showsText(const QString& text) const
    {
        for (const QLabel* label : m_view->findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisible()) {
                return true;
            }
        }
        return false;
    }

    void type(const QString& password)
    {
        field()->setFocus();
        QTest::keyClicks(field(), password);
    }

private Q_SLOTS:
    // The design kit's colours, as the gallery shows the screens.
    void initTestCase() { QApplication::setPalette(darkPalette()); }

    void init()
    {
        m_service = std::make_unique<test::FakeWebService>();
        m_center = std::make_unique<NotificationCenter>();
        UserEnvironment environment;
        environment.notifications = m_center.get();
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), environment);
        m_user
            = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), *UserId::fromString(ViewUserId), {});
        m_store->addUser(m_user);
        m_view = std::make_unique<AuthenticateForBrowserExtensionView>(
            m_user, m_store, m_service->makeClient(), *m_center);
        m_view->resize(420, 200);
        m_dismissals = 0;
        m_dismissed = m_center->observe(BridgeAuthorisationKeys::notificationUserWindowDidDismiss.toString(), this,
            [this](const Notification& notification) {
                if (notification.object == m_user.get()) {
                    ++m_dismissals;
                }
            });
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup() { m_view.reset(); }

    void showsTheTextsAsked()
    {
        QVERIFY(showsText(QStringLiteral("Quillmar is trying to unlock the browser extension")));
        QVERIFY(showsText(QStringLiteral("Password for ann@example.com")));
        QCOMPARE(field()->placeholderText(), QStringLiteral("Password"));
        QCOMPARE(field()->echoMode(), QLineEdit::Password);
        if (const QByteArray directory = qgetenv("QUILLMAR_SCREENSHOT_DIR"); !directory.isEmpty()) {
            QVERIFY(m_view->grab().save(QString::fromLocal8Bit(directory) + QStringLiteral("/authUser.png")));
        }
    }

    // The window is 640 wide; narrower, the headline takes more lines. Each line of it must show,
    // not only the first: the label is as tall as its text at the width it was given.
    void theHeadlineShowsWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("authUser window") << QSize(640, 480);
        QTest::newRow("narrow") << QSize(300, 480);
    }
    void theHeadlineShowsWhole()
    {
        QFETCH(QSize, size);
        m_view->resize(size);
        const auto* headline = m_view->findChild<QLabel*>(QStringLiteral("authUserHeadline"));
        QTRY_COMPARE(m_view->size(), size);
        QCoreApplication::processEvents();
        const QRect contents = headline->contentsRect();
        const QRect needed = headline->fontMetrics().boundingRect(
            contents, int(headline->alignment()) | Qt::TextWordWrap, headline->text());
        QVERIFY2(needed.height() <= contents.height(),
            qPrintable(QStringLiteral("text %1 px high in %2 px").arg(needed.height()).arg(contents.height())));
        QVERIFY(headline->height() >= headline->heightForWidth(headline->width()));
        if (size.width() < 400) {
            QVERIFY(needed.height() >= 2 * headline->fontMetrics().lineSpacing());
        }
    }

    void errorLine_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QByteArray(R"({"status":-22})") << QStringLiteral("Invalid Password");
        QTest::newRow("unknown address") << QByteArray(R"({"status":-21})") << QStringLiteral("Invalid Email Address");
        QTest::newRow("service error") << QByteArray(R"({"status":-25})") << QStringLiteral("Unconfirmed Email");
    }

    void errorLine()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        m_service->on("POST", QStringLiteral("/api/login"), Response::raw(200, answer));
        type(QStringLiteral("nope"));
        QTest::keyClick(field(), Qt::Key_Return);
        QTRY_VERIFY(showsText(message));
        QVERIFY(m_view->findChild<InputFieldContainer*>()->showsError());
        // The field keeps its text and the focus for another try; the window stays.
        QCOMPARE(field()->text(), QStringLiteral("nope"));
        QVERIFY(m_view->isVisible());
        QCOMPARE(m_dismissals, 0);
    }

    void returnDuringACheckIsIgnored()
    {
        m_service->on("POST", QStringLiteral("/api/login"), Response::raw(200, R"({"status":-22})").delayedBy(300));
        type(QStringLiteral("first"));
        QTest::keyClick(field(), Qt::Key_Return);
        QTRY_VERIFY(m_view->viewModel().state().isLoading());
        QSignalSpy states(&m_view->viewModel(), &AuthenticateForBrowserExtensionViewModel::stateChanged);
        QTest::keyClick(field(), Qt::Key_Return);
        // A check that started would have shown its loading state at once: none started, so only the
        // first request can ever reach the service.
        QCOMPARE(states.size(), 0);
        QTRY_VERIFY(!m_view->viewModel().state().isLoading());
        QCOMPARE(states.size(), 1);
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).size(), 1);
    }

    void rightPasswordUnlocksClosesAndAnswers()
    {
        m_service->on("POST", QStringLiteral("/api/login"), Response::raw(200, acceptedLogin()));
        type(QStringLiteral("right"));
        QTest::keyClick(field(), Qt::Key_Return);
        QTRY_VERIFY(!m_view->isVisible());
        QVERIFY(m_user->authenticated());
        QTRY_COMPARE(m_dismissals, 1);
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).first().json().value(u"password").toString(),
            QStringLiteral("right"));
    }

    void closingEmptiesTheFieldAndAnswers()
    {
        type(QStringLiteral("half typed"));
        m_view->close();
        QTRY_COMPARE(m_dismissals, 1);
        QVERIFY(m_view->viewModel().password().isEmpty());
        QVERIFY(field()->text().isEmpty());
        QVERIFY(m_service->requests().isEmpty());
    }

    void unlockedElsewhereCloses()
    {
        auto other = User::make(QStringLiteral("bo@example.com"), QStringLiteral("Bo"), UserId(LowercaseUUID()), {});
        m_store->addUser(other);
        other->passwordConfirmed();
        QVERIFY(test::settled(*m_center));
        QVERIFY(m_view->isVisible());
        m_user->passwordConfirmed();
        QTRY_VERIFY(!m_view->isVisible());
        QTRY_COMPARE(m_dismissals, 1);
    }
};

QTEST_MAIN(TestAuthenticateForBrowserExtensionView)
#include "TestAuthenticateForBrowserExtensionView.moc"
