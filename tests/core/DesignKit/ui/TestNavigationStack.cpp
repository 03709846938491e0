#include <QTest>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include "core/DesignKit/ui/NavigationStack.h"

using namespace quillmar;

namespace {
struct KeyPage {
    QString name;
};
} // namespace

Q_DECLARE_METATYPE(KeyPage)

class TestNavigationStack : public QObject {
    Q_OBJECT

    QStringList m_events;

    // A stack whose pages are labels titled by their value: text pages and key pages.
    NavigationStack* makeStack(NavigationStack::Mode mode = NavigationStack::Mode::window)
    {
        auto* root = new QLabel(QStringLiteral("root"));
        root->setWindowTitle(QStringLiteral("Keys"));
        auto* stack = new NavigationStack(root, mode);
        stack->registerPage<QString>([](const QString& text) {
            auto* page = new QLabel(text);
            page->setWindowTitle(text);
            return page;
        });
        stack->registerPage<KeyPage>([](const KeyPage& key) {
            auto* page = new QLabel(key.name);
            page->setWindowTitle(QStringLiteral("Key ") + key.name);
            return page;
        });
        m_events.clear();
        connect(stack, &NavigationStack::pageShown, this,
            [this](QWidget* page) { m_events.append(QStringLiteral("shown ") + page->windowTitle()); });
        connect(stack, &NavigationStack::pageCovered, this,
            [this](QWidget* page) { m_events.append(QStringLiteral("covered ") + page->windowTitle()); });
        return stack;
    }

private Q_SLOTS:
    void pushAndPop()
    {
        std::unique_ptr<NavigationStack> stack(makeStack());
        QVERIFY(stack->push(QStringLiteral("Detail")));
        QPointer<QWidget> detail = stack->currentPage();
        QVERIFY(stack->push(QVariant::fromValue(KeyPage { QStringLiteral("fob") })));
        QPointer<QWidget> key = stack->currentPage();
        QCOMPARE(stack->title(), QStringLiteral("Key fob"));
        QCOMPARE(stack->path().size(), 2);

        stack->pop();
        QCOMPARE(stack->currentPage(), detail.data());
        QCOMPARE(stack->title(), QStringLiteral("Detail"));
        QTRY_VERIFY(key.isNull());
        QVERIFY(!detail.isNull());

        stack->pop();
        QCOMPARE(stack->currentPage(), stack->root());
        stack->pop();
        QCOMPARE(stack->currentPage(), stack->root());
        QCOMPARE(m_events,
            (QStringList {
                "covered Keys", "shown Detail", "covered Detail", "shown Key fob", "shown Detail", "shown Keys" }));
    }

    void unregisteredTypeChangesNothing()
    {
        std::unique_ptr<NavigationStack> stack(makeStack());
        QVERIFY(!stack->push(42));
        QVERIFY(!stack->reset({ QStringLiteral("A"), 42 }));
        QVERIFY(stack->path().isEmpty());
        QVERIFY(m_events.isEmpty());
    }

    void resetAndPopTwo()
    {
        std::unique_ptr<NavigationStack> stack(makeStack());
        stack->push(QStringLiteral("Old"));
        QPointer<QWidget> old = stack->currentPage();
        m_events.clear();
        QVERIFY(stack->reset(
            { QStringLiteral("A"), QVariant::fromValue(KeyPage { QStringLiteral("B") }), QStringLiteral("C") }));
        QCOMPARE(stack->title(), QStringLiteral("C"));
        QTRY_VERIFY(old.isNull());
        QCOMPARE(m_events, QStringList { "shown C" });

        m_events.clear();
        stack->popTwo();
        QCOMPARE(stack->title(), QStringLiteral("A"));
        QCOMPARE(stack->path(), QVariantList { QStringLiteral("A") });
        QCOMPARE(m_events, QStringList { "shown A" });

        // An empty path is the root.
        m_events.clear();
        stack->reset();
        QCOMPARE(stack->currentPage(), stack->root());
        QCOMPARE(m_events, QStringList { "shown Keys" });

        // Popping two off a one-entry path stops at the root.
        stack->push(QStringLiteral("Only"));
        stack->popTwo();
        QCOMPARE(stack->currentPage(), stack->root());
    }

    void headerFollowsThePath()
    {
        std::unique_ptr<NavigationStack> stack(makeStack(NavigationStack::Mode::sheet));
        stack->show();
        auto* back = stack->findChild<QPushButton*>(QStringLiteral("navigationBack"));
        auto* title = stack->findChild<QLabel*>(QStringLiteral("navigationTitle"));
        QVERIFY(!back->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Keys"));
        stack->push(QStringLiteral("Detail"));
        QVERIFY(back->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Detail"));
        // A page that learns its title later (an account's name once loaded) shows it; a covered one
        // leaves the header alone.
        stack->currentPage()->setWindowTitle(QStringLiteral("Renamed"));
        QCOMPARE(title->text(), QStringLiteral("Renamed"));
        stack->root()->setWindowTitle(QStringLiteral("Locks"));
        QCOMPARE(title->text(), QStringLiteral("Renamed"));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(stack->currentPage(), stack->root());
        QCOMPARE(title->text(), QStringLiteral("Locks"));

        QSignalSpy close(stack.get(), &NavigationStack::closeRequested);
        QTest::mouseClick(stack->findChild<QPushButton*>(QStringLiteral("navigationClose")), Qt::LeftButton);
        QCOMPARE(close.size(), 1);

        std::unique_ptr<NavigationStack> window(makeStack());
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("navigationClose")));
    }
};

QTEST_MAIN(TestNavigationStack)
#include "TestNavigationStack.moc"
