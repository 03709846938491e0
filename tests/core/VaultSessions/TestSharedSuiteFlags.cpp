#include <QTest>

#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"

using namespace quillmar;

class TestSharedSuiteFlags : public QObject {
    Q_OBJECT

    std::shared_ptr<platform::MemorySettingsStore> m_suite;
    std::shared_ptr<platform::RecordingWidgetCenter> m_widgets;

    SharedSuiteFlags flags() const { return SharedSuiteFlags(m_suite, m_widgets); }

private Q_SLOTS:
    void init()
    {
        m_suite = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("flags"));
        m_widgets = std::make_shared<platform::RecordingWidgetCenter>();
    }

    void onlyChangesAreWrittenAndAnnounced()
    {
        QVERIFY(!flags().isAllKeyDisabled());
        QVERIFY(!flags().isBTEnabled());
        QCOMPARE(flags().isInSafeRegion(), GeofenceStatus::notSet);

        flags().setBTEnabled(false);
        QVERIFY(m_widgets->reloads().isEmpty());
        flags().setBTEnabled(true);
        flags().setBTEnabled(true);
        flags().setAllKeyDisabled(true);
        QVERIFY(flags().isBTEnabled() && flags().isAllKeyDisabled());
        QCOMPARE(m_suite->rawValue("isAllKeyDisabled"), QVariant(true));
        QCOMPARE(m_widgets->reloads(), (QStringList { "QuillmarWidget", "QuillmarWidget" }));
    }

    void safeRegionIsStoredAsABooleanOrNothing()
    {
        flags().setInSafeRegion(GeofenceStatus::inside);
        QCOMPARE(m_suite->rawValue("isInSafeRegion"), QVariant(true));
        flags().setInSafeRegion(GeofenceStatus::notSet);
        QVERIFY(!m_suite->contains("isInSafeRegion"));
        QCOMPARE(flags().isInSafeRegion(), GeofenceStatus::notSet);
        QCOMPARE(m_widgets->reloads().size(), 2);

        // Anything but a Boolean true reads as outside, so writing outside over it changes nothing.
        m_suite->setRawValue("isInSafeRegion", QStringLiteral("yes"));
        QCOMPARE(flags().isInSafeRegion(), GeofenceStatus::outside);
        flags().setInSafeRegion(GeofenceStatus::outside);
        QCOMPARE(m_suite->rawValue("isInSafeRegion"), QVariant(QStringLiteral("yes")));
        QCOMPARE(m_widgets->reloads().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSharedSuiteFlags)
#include "TestSharedSuiteFlags.moc"
