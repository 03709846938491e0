#include <functional>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "core/DesignKit/ui/TextFit.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "safari-extension/host/HostScript.h"
#include "safari-extension/host/ui/HostWindow.h"

using namespace quillmar;
using namespace quillmar::safari;

namespace {

// A host script with its window: the browser has one window with a shop tab and a news tab, the news
// tab in front.
struct Fixture {
    QString output;
    QTextStream out { &output };
    platform::MemorySettingsStore defaults { "extension" };
    HostScript script { out, defaults };
    HostWindow window { script };

    Fixture()
    {
        run({ { "window", "w1" } });
        run({ { "tab", "shop" }, { "window", "w1" }, { "url", "https://shop.example.com/login" } });
        run({ { "tab", "news" }, { "window", "w1" }, { "url", "https://news.example.org/" } });
        window.show();
    }

    // Activates the tab at `index` as the extension does, through the browser's tab object.
    void activate(int index, std::function<void()> completion)
    {
        script.safari().getAllWindows(
            [index, completion = std::move(completion)](QList<std::shared_ptr<platform::SafariWindow>> windows) {
                windows.first()->getAllTabs([index, completion](QList<std::shared_ptr<platform::SafariTab>> tabs) {
                    tabs.at(index)->activate(completion);
                });
            });
    }
    void run(const QJsonObject& line) { script.runLine(QString::fromUtf8(QJsonDocument(line).toJson())); }

    QString handle(int index) const { return script.safari().tabs(script.safari().windows().first()).at(index); }

    // The events printed so far, each as an object.
    QList<QJsonObject> events() const
    {
        QList<QJsonObject> all;
        for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
            all.append(QJsonDocument::fromJson(line.toUtf8()).object());
        }
        return all;
    }
    bool printed(const QJsonObject& wanted) const
    {
        for (QJsonObject event : events()) {
            event.remove("at");
            if (event == wanted) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachTabHasItsOwnField()
    {
        Fixture f;
        QCOMPARE(f.window.tabBar()->count(), 2);
        QCOMPARE(f.window.tabBar()->tabText(0), "shop.example.com");
        QCOMPARE(f.window.tabBar()->currentIndex(), 1);
        QLineEdit* shop = f.window.field(f.handle(0));
        QLineEdit* news = f.window.field(f.handle(1));
        QVERIFY(shop && news && shop != news);
        QVERIFY(news->isVisible());
        QVERIFY(!shop->isVisible());

        // Typing into a field prints its text for its tab; a tab kept through a change keeps its text.
        QTest::keyClicks(news, "hi");
        QVERIFY(f.printed({ { "event", "field" }, { "tab", "news" }, { "text", "hi" } }));
        f.run({ { "tab", "mail" }, { "window", "w1" }, { "url", "https://mail.example.net/" } });
        QCOMPARE(f.window.tabBar()->count(), 3);
        QCOMPARE(f.window.tabBar()->currentIndex(), 2);
        QCOMPARE(f.window.field(f.handle(1)), news);
        QCOMPARE(news->text(), "hi");

        // Picking a tab in the bar makes it the browser's active tab; closing one drops its field.
        f.window.tabBar()->setCurrentIndex(0);
        QCOMPARE(f.script.safari().activeTab(), f.handle(0));
        QVERIFY(shop->isVisible());
        const QString mail = f.handle(2);
        f.run({ { "close", "mail" } });
        QCOMPARE(f.window.tabBar()->count(), 2);
        QVERIFY(!f.window.field(mail));
    }

    // Every text of the host's window has the room it needs, on an ordinary page and on a password page.
    void everyTextHasItsRoom()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const auto misfits = [&f] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return textThatDoesNotFit(&f.window).join(u'\n');
        };
        QVERIFY2(misfits().isEmpty(), qPrintable(misfits()));
        f.run({ { "tab", "bank" }, { "window", "w1" }, { "url", "https://bank.example.com/login" },
            { "input", "password" } });
        QVERIFY2(misfits().isEmpty(), qPrintable(misfits()));
    }

    // Whatever is typed into a password field stays off the output and off the screen, whether the tab
    // opened on the password page or an open tab went to one.
    void aPasswordFieldsTextIsRedacted_data()
    {
        QTest::addColumn<bool>("navigated");
        QTest::newRow("new tab") << false;
        QTest::newRow("open tab navigated") << true;
    }
    void aPasswordFieldsTextIsRedacted()
    {
        QFETCH(bool, navigated);
        Fixture f;
        if (navigated) {
            f.run({ { "tab", "bank" }, { "window", "w1" }, { "url", "https://bank.example.com/" } });
            QCOMPARE(f.window.field(f.handle(2))->echoMode(), QLineEdit::Normal);
            f.run({ { "navigate", "bank" }, { "url", "https://bank.example.com/login" }, { "input", "password" } });
        } else {
            f.run({ { "tab", "bank" }, { "window", "w1" }, { "url", "https://bank.example.com/login" },
                { "input", "password" } });
        }
        QLineEdit* bank = f.window.field(f.handle(2));
        QVERIFY(bank);
        QTest::keyClicks(bank, "hunter2");
        QVERIFY2(
            f.printed({ { "event", "field" }, { "tab", "bank" }, { "text", "<redacted>" } }), qPrintable(f.output));
        QVERIFY2(!f.output.contains(u"hunter"), qPrintable(f.output));
        QCOMPARE(bank->echoMode(), QLineEdit::Password);
        QVERIFY(!bank->displayText().contains(u"hunter"));
    }

    void activationFocusesTheTabsFieldBeforeItCompletes()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QLineEdit* shop = f.window.field(f.handle(0));
        f.window.field(f.handle(1))->setFocus();
        std::optional<bool> focusedAtCompletion;
        f.activate(0, [&] { focusedAtCompletion = shop->hasFocus(); });
        QTRY_VERIFY(focusedAtCompletion.has_value());
        QVERIFY(*focusedAtCompletion);
        QCOMPARE(f.window.tabBar()->currentIndex(), 0);
        QVERIFY(shop->isVisible());

        // A page that asks for the keyboard gets it through the same activation.
        f.window.field(f.handle(1))->setFocus();
        f.run({ { "send", "shop" }, { "message", QJsonObject { { "command", "start-typing" } } },
            { "messageID", "focus" } });
        QTRY_VERIFY(shop->hasFocus());
        f.run({ { "wait", 300 } });
        QVERIFY2(f.printed({ { "event", "page-received" }, { "tab", "shop" }, { "name", "" }, { "messageID", "focus" },
                     { "message", QJsonObject { { "focused", true } } } }),
            qPrintable(f.output));
        QCOMPARE(f.script.safari().activations, (QStringList { f.handle(0), f.handle(0) }));
    }

    void activationCompletesWithinTheLimitWhenTheFieldCannotTakeTheFocus()
    {
        Fixture f;
        QLineEdit* shop = f.window.field(f.handle(0));
        shop->setEnabled(false);
        bool completed = false;
        qint64 waited = 0;
        QElapsedTimer clock;
        clock.start();
        f.activate(0, [&] {
            completed = true;
            waited = clock.elapsed();
        });
        // It waited for the focus as long as it may, then completed anyway.
        QTRY_VERIFY_WITH_TIMEOUT(completed, 5000);
        QVERIFY(waited >= HostWindow::FocusLimit.count());
        QCOMPARE(f.window.tabBar()->currentIndex(), 0);
    }
};

QTEST_MAIN(TestHostWindow)
#include "TestHostWindow.moc"
