#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ShellServices.h"
#include "app/MainWindow/ui/MainMenu.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/ShellKeys.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Vault/VaultState.h"
#include "tests/support/ShellDoubles.h"

using namespace quillmar;
using Context = MainMenu::Context;

Q_DECLARE_METATYPE(quillmar::MainMenu::Context)

namespace {

// The menu's entries top-down, a separator as "-", the checked entry marked "*".
QStringList entries(const MainMenu& menu)
{
    QStringList shown;
    for (const QAction* action : menu.accountsMenu()->actions()) {
        shown << (action->isSeparator() ? u"-"_qs : action->text() + (action->isChecked() ? u" *"_qs : QString()));
    }
    return shown;
}

QAction* entryTitled(const MainMenu& menu, const QString& title)
{
    for (QAction* action : menu.accountsMenu()->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

// The account menu over the test registrations' user store.
class TestMainMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    test::ShellDoubles m_doubles;
    std::unique_ptr<AppManager> m_appManager;

    std::shared_ptr<User> addUser(const QString& name, const QString& id)
    {
        auto user = User::make(name.toLower() + u"@example.com"_qs, name, *UserId::fromString(id), {});
        m_appManager->userStore().addUser(user);
        return user;
    }

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        m_doubles = test::ShellDoubles();
        m_doubles.installAll(*m_container);
        m_appManager = std::make_unique<AppManager>(appManagerServices(*m_container));
    }

    void cleanup()
    {
        m_appManager.reset();
        m_container.reset();
    }

    // The last account added is the active one.
    void listsTheAccountsAndOffersManagementOnlyInTheApp_data()
    {
        QTest::addColumn<Context>("context");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("app") << Context::app << QStringList { "Ann", "Bob" } << "Bob"
                             << QStringList { "Ann", "Bob *", "-", "Manage Accounts..." };
        QTest::newRow("password-protected window") << Context::passwordProtectedWindow << QStringList { "Ann", "Bob" }
                                                   << "Bob" << QStringList { "Ann", "Bob *" };
        QTest::newRow("app without accounts")
            << Context::app << QStringList {} << "Accounts" << QStringList { "-", "Manage Accounts..." };
    }
    void listsTheAccountsAndOffersManagementOnlyInTheApp()
    {
        QFETCH(Context, context);
        QFETCH(QStringList, users);
        QFETCH(QString, label);
        QFETCH(QStringList, shown);
        const QStringList ids { u"11111111-1111-4111-8111-111111111111"_qs,
            u"22222222-2222-4222-8222-222222222222"_qs };
        for (qsizetype i = 0; i < users.size(); ++i) {
            addUser(users.at(i), ids.at(i));
        }
        MainMenu menu(context, m_appManager->userStore(), *m_appManager);
        QCOMPARE(menu.text(), label);
        QCOMPARE(entries(menu), shown);
    }

    void choosingAnAccountMakesItActiveAndSaysSo()
    {
        const auto ann = addUser(u"Ann"_qs, u"11111111-1111-4111-8111-111111111111"_qs);
        addUser(u"Bob"_qs, u"22222222-2222-4222-8222-222222222222"_qs);
        MainMenu menu(Context::app, m_appManager->userStore(), *m_appManager);
        QList<QObject*> announced;
        const ObservationToken observation
            = NotificationCenter::defaultCenter().observe(ShellNotifications::activeUserChanged.toString(), this,
                [&announced](const Notification& notification) { announced << notification.object; });

        entryTitled(menu, u"Ann"_qs)->trigger();
        QVERIFY(m_appManager->userStore().isActiveUser(*ann));
        QTRY_COMPARE(announced, QList<QObject*> { ann.get() });
        QTRY_COMPARE(menu.text(), u"Ann"_qs);
        QCOMPARE(entries(menu), (QStringList { "Ann *", "Bob", "-", "Manage Accounts..." }));
    }

    // The label's symbol is the person in the primary colour; a waiting group share adds a red badge
    // and leaves the person primary.
    void aWaitingGroupShareBadgesTheLabelInRed()
    {
        const auto ann = addUser(u"Ann"_qs, u"11111111-1111-4111-8111-111111111111"_qs);
        MainMenu menu(Context::app, m_appManager->userStore(), *m_appManager);
        // Whether the label's symbol has solid pixels in `wanted` (within premultiplied rounding).
        const auto drawsIn = [&menu](const QColor& wanted) {
            const QImage drawn = menu.icon().pixmap(QSize(18, 18)).toImage();
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    if (pixel.alpha() >= 200 && qAbs(pixel.red() - wanted.red()) <= 4
                        && qAbs(pixel.green() - wanted.green()) <= 4 && qAbs(pixel.blue() - wanted.blue()) <= 4) {
                        return true;
                    }
                }
            }
            return false;
        };
        const QColor primary = colorOf(ColorName::primary);
        const QColor red = colorOf(ColorName::red);
        QVERIFY(drawsIn(primary));
        QVERIFY(!drawsIn(red));

        VaultState waiting;
        waiting.groupShareRequests = { GroupShareRequest {} };
        ann->setGroupShareRequest(waiting);
        QTRY_VERIFY(drawsIn(red));
        QVERIFY(drawsIn(primary));
    }

    void manageAccountsOpensTheAccountList()
    {
        addUser(u"Ann"_qs, u"11111111-1111-4111-8111-111111111111"_qs);
        MainMenu menu(Context::app, m_appManager->userStore(), *m_appManager);
        std::optional<OnboardingType> typeWhenShown;
        connect(m_appManager.get(), &AppManager::showOnboardingChanged, this, [&](bool show) {
            if (show) {
                typeWhenShown = m_appManager->onboardingType();
            }
        });
        entryTitled(menu, u"Manage Accounts..."_qs)->trigger();
        QVERIFY(m_appManager->showOnboarding());
        QCOMPARE(typeWhenShown, OnboardingType::manageAccounts());
    }
};

QTEST_MAIN(TestMainMenu)
#include "TestMainMenu.moc"
