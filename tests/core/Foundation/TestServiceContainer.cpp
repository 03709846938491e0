#include <atomic>

#include <QtConcurrent>
#include <QTest>

#include "core/Foundation/ServiceContainer.h"

using namespace quillmar;

namespace {

struct Service {
    explicit Service(QString from = {})
        : origin(std::move(from))
    {
    }
    QString origin;
};

struct Owner {
    QString name;
};

// A service that needs another one, as holders of injected services do.
struct Dependent {
    std::shared_ptr<Service> dependency;
};

constexpr ServiceKey<Service> singletonKey { u"singleton" };
constexpr ServiceKey<Service> uniqueKey { u"unique" };
constexpr ServiceKey<Service, std::shared_ptr<Owner>> perOwnerKey { u"perOwner" };
constexpr ServiceKey<Dependent> dependentKey { u"dependent" };
constexpr ServiceKey<Owner> misTypedKey { u"singleton" };
constexpr ServiceKey<Service> missingKey { u"missing" };

// A container whose automatic registration declares the keys above, each builder tagging its
// instances with the context it was written for.
std::unique_ptr<ServiceContainer> makeContainer(ServiceContext context, int* autoRegisterRuns = nullptr)
{
    auto registrar = [autoRegisterRuns](ServiceContainer& container) {
        if (autoRegisterRuns) {
            ++*autoRegisterRuns;
        }
        container.define(singletonKey, ServiceScope::Singleton, [] { return std::make_shared<Service>(u"app"_qs); })
            .test([] { return std::make_shared<Service>(u"test"_qs); });
        container.define(uniqueKey, ServiceScope::Unique, [] { return std::make_shared<Service>(u"app"_qs); }).test([] {
            return std::make_shared<Service>(u"test"_qs);
        });
        container.define(perOwnerKey, ServiceScope::Unique,
            [](std::shared_ptr<Owner> owner) { return std::make_shared<Service>(owner->name); });
        container.define(dependentKey, ServiceScope::Singleton,
            [&container] { return std::make_shared<Dependent>(Dependent { container.resolve(singletonKey) }); });
    };
    return std::make_unique<ServiceContainer>(registrar, context);
}

} // namespace

class TestServiceContainer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scopesHoldInEveryContext_data()
    {
        QTest::addColumn<ServiceContext>("context");
        QTest::addColumn<QString>("singletonOrigin");
        QTest::addColumn<QString>("uniqueOrigin");
        QTest::newRow("application") << ServiceContext::Application << u"app"_qs << u"app"_qs;
        QTest::newRow("test") << ServiceContext::Test << u"test"_qs << u"test"_qs;
    }
    void scopesHoldInEveryContext()
    {
        QFETCH(ServiceContext, context);
        QFETCH(QString, singletonOrigin);
        QFETCH(QString, uniqueOrigin);
        auto container = makeContainer(context);

        const auto first = container->resolve(singletonKey);
        QCOMPARE(first->origin, singletonOrigin);
        QCOMPARE(container->resolve(singletonKey), first);

        const auto a = container->resolve(uniqueKey);
        const auto b = container->resolve(uniqueKey);
        QCOMPARE(a->origin, uniqueOrigin);
        QVERIFY(a != b);
    }

    void parameterisedRegistrationBuildsForEachCall()
    {
        auto container = makeContainer(ServiceContext::Application);
        auto owner = std::make_shared<Owner>(Owner { u"alice"_qs });
        const auto first = container->resolve(perOwnerKey, owner);
        const auto second = container->resolve(perOwnerKey, owner);
        QCOMPARE(first->origin, u"alice"_qs);
        QVERIFY(first != second);
    }

    void autoRegistersOnceAndLazily()
    {
        int runs = 0;
        auto container = makeContainer(ServiceContext::Application, &runs);
        QCOMPARE(runs, 0);
        // An override made before anything was resolved survives the automatic registration.
        container->overrideInstance(singletonKey, std::make_shared<Service>(u"override"_qs));
        QCOMPARE(runs, 1);
        QCOMPARE(container->resolve(singletonKey)->origin, u"override"_qs);
        QCOMPARE(container->resolve(dependentKey)->dependency->origin, u"override"_qs);
        container->resolve(uniqueKey);
        QCOMPARE(runs, 1);
    }

    void overridesReplaceTheBuilderAndKeepTheScope()
    {
        auto container = makeContainer(ServiceContext::Test);
        const auto before = container->resolve(singletonKey);

        container->override(singletonKey, [] { return std::make_shared<Service>(u"override"_qs); });
        const auto overridden = container->resolve(singletonKey);
        QCOMPARE(overridden->origin, u"override"_qs);
        QCOMPARE(container->resolve(singletonKey), overridden);

        container->override(uniqueKey, [] { return std::make_shared<Service>(u"override"_qs); });
        QVERIFY(container->resolve(uniqueKey) != container->resolve(uniqueKey));

        container->removeOverride(singletonKey.name);
        const auto restored = container->resolve(singletonKey);
        QCOMPARE(restored->origin, u"test"_qs);
        QVERIFY(restored != before);

        container->reset();
        QCOMPARE(container->resolve(uniqueKey)->origin, u"test"_qs);
        QVERIFY(container->resolve(singletonKey) != restored);
    }

    void unknownKeyOrTypeIsAnError()
    {
        auto container = makeContainer(ServiceContext::Application);
        QVERIFY_THROWS_EXCEPTION(ServiceContainer::ResolutionError, container->resolve(missingKey));
        QVERIFY_THROWS_EXCEPTION(ServiceContainer::ResolutionError, container->resolve(misTypedKey));
    }

    void singletonIsBuiltOnceUnderConcurrentFirstResolution()
    {
        std::atomic<int> builds = 0;
        ServiceContainer container([&builds](ServiceContainer& c) {
            c.define(singletonKey, ServiceScope::Singleton, [&builds] {
                ++builds;
                QThread::yieldCurrentThread();
                return std::make_shared<Service>();
            });
        });
        QList<int> threads(16);
        const QList<std::shared_ptr<Service>> results
            = QtConcurrent::blockingMapped(threads, [&container](int) { return container.resolve(singletonKey); });
        QCOMPARE(builds.load(), 1);
        for (const auto& result : results) {
            QCOMPARE(result, results.first());
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceContainer)
#include "TestServiceContainer.moc"
