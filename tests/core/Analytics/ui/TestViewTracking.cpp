#include <QTest>

#include <QWidget>

#include "core/Analytics/AppTracker.h"
#include "core/Analytics/ui/ViewTracking.h"
#include "platform/UsageAnalytics/memory/MemoryUsageAnalytics.h"

using namespace quillmar;

class TestViewTracking : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<platform::MemoryUsageAnalytics> m_analytics;
    std::shared_ptr<AppTracker> m_tracker;

private Q_SLOTS:
    void init()
    {
        m_analytics = std::make_shared<platform::MemoryUsageAnalytics>();
        m_tracker = std::make_shared<AppTracker>(m_analytics);
    }

    void reportsEachShowingOfAPage()
    {
        QWidget view;
        QCOMPARE(logPageView(&view, m_tracker, PageEvent::homeTab), &view);
        QVERIFY(m_analytics->events().isEmpty());
        for (int i = 0; i < 3; ++i) {
            view.show();
            view.hide();
        }
        QCOMPARE(m_analytics->eventNames(), QStringList(3, QStringLiteral("pageView_HOMETABPAGE")));
        for (const auto& event : m_analytics->events()) {
            QVERIFY(!event.parameters.has_value());
        }
    }

    void reportsActionsAtOnce()
    {
        logAction(*m_tracker, ActionEvent::loginButtonTap,
            QVariantMap { { QStringLiteral("source"), QStringLiteral("menu") } });
        QCOMPARE(m_analytics->eventNames(), QStringList { QStringLiteral("action_LOGINBUTTONTAP") });
        QCOMPARE(
            m_analytics->events()[0].parameters->value(QStringLiteral("source")), QVariant(QStringLiteral("menu")));
    }
};

QTEST_MAIN(TestViewTracking)
#include "TestViewTracking.moc"
