#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>

#include <QString>
#include <QStringView>

#include "base/Error.h"

namespace quillmar {

// How long a resolved instance lives.
enum class ServiceScope {
    Singleton, // built at the first resolution, then the same instance for the life of the container
    Unique, // built anew at every resolution
};

// Which builders a container uses: the application's, or the replacements a registration declares for
// tests (a test of the registrations builds its container in `Test`); never chosen at run time.
enum class ServiceContext { Application, Test };

// A registration key: its name plus, at compile time, what a resolution yields and the parameters
// its builder takes. Keys are declared once, next to the registrations of the composition root.
template <typename T, typename... Args> struct ServiceKey {
    QStringView name;
};

// The composition root's registry: long-lived services are registered here under a fixed key, and
// the root (the program's start-up, or a test's fixture) resolves them and hands them to what it
// makes, instead of their users constructing or resolving them. Each program owns one container.
// Resolution is safe from any thread; a singleton is built once even when several threads ask for it
// first at the same time.
class ServiceContainer {
public:
    template <typename T, typename... Args> using Builder = std::function<std::shared_ptr<T>(Args...)>;

    using Registrar = std::function<void(ServiceContainer&)>;

    // A resolution asked for a key that has no registration, or asked with the wrong type.
    class ResolutionError : public Error {
    public:
        using Error::Error;
    };

    // Adds context builders to a registration as it is declared.
    template <typename T, typename... Args> class Definition {
    public:
        Definition(ServiceContainer& container, QString name)
            : m_container(container)
            , m_name(std::move(name))
        {
        }
        Definition& test(Builder<T, Args...> builder)
        {
            m_container.setContextBuilder(m_name, ServiceContext::Test, std::move(builder));
            return *this;
        }

    private:
        ServiceContainer& m_container;
        QString m_name;
    };

    // `autoRegister` runs once, before the container first resolves, defines or overrides anything.
    explicit ServiceContainer(Registrar autoRegister = {}, ServiceContext context = ServiceContext::Application);
    ~ServiceContainer();
    ServiceContainer(const ServiceContainer&) = delete;
    ServiceContainer& operator=(const ServiceContainer&) = delete;

    ServiceContext context() const;
    // Switches the builders in use; instances built for the previous context are dropped.
    void setContext(ServiceContext context);

    // Declares (or re-declares) the registration under `key`.
    template <typename T, typename... Args>
    Definition<T, Args...> define(
        const ServiceKey<T, Args...>& key, ServiceScope scope, std::type_identity_t<Builder<T, Args...>> builder)
    {
        const QString name = key.name.toString();
        store(name, scope, typeid(Builder<T, Args...>), std::move(builder));
        return Definition<T, Args...>(*this, name);
    }

    // Resolves `key`: the kept instance of a singleton, or a new one from the builder in force.
    template <typename T, typename... Args>
    std::shared_ptr<T> resolve(const ServiceKey<T, Args...>& key, std::type_identity_t<Args>... args)
    {
        std::shared_ptr<void> instance
            = resolveErased(key.name, typeid(Builder<T, Args...>), [&](const std::any& builder) {
                  return std::shared_ptr<void>(std::any_cast<const Builder<T, Args...>&>(builder)(args...));
              });
        return std::static_pointer_cast<T>(instance);
    }

    // Replaces the builder of `key` until the override is removed; the registration keeps its scope.
    // A singleton already built is dropped so that the next resolution uses the new builder.
    template <typename T, typename... Args>
    void override(const ServiceKey<T, Args...>& key, std::type_identity_t<Builder<T, Args...>> builder)
    {
        storeOverride(key.name.toString(), typeid(Builder<T, Args...>), std::move(builder));
    }

    // Overrides `key` with one fixed instance (convenient for scripted doubles in tests).
    template <typename T, typename... Args>
    void overrideInstance(const ServiceKey<T, Args...>& key, std::type_identity_t<std::shared_ptr<T>> instance)
    {
        override(key, Builder<T, Args...>([instance](Args...) { return instance; }));
    }

    void removeOverride(QStringView name);
    // Removes every override and drops every kept singleton, so the next resolutions start afresh.
    void reset();

private:
    struct Entry {
        ServiceScope scope = ServiceScope::Singleton;
        std::type_index builderType = typeid(void);
        std::any builder;
        std::any testBuilder;
        std::any overrideBuilder;
        std::shared_ptr<void> instance;
    };

    using ErasedBuild = std::function<std::shared_ptr<void>(const std::any& builder)>;

    void ensureAutoRegistered();
    void store(const QString& name, ServiceScope scope, std::type_index type, std::any builder);
    void setContextBuilder(const QString& name, ServiceContext context, std::any builder);
    void storeOverride(const QString& name, std::type_index type, std::any builder);
    std::shared_ptr<void> resolveErased(QStringView name, std::type_index type, const ErasedBuild& build);
    Entry& entry(const QString& name, std::type_index type);
    const std::any& builderInForce(const Entry& entry) const;

    mutable std::recursive_mutex m_mutex;
    Registrar m_autoRegister;
    bool m_autoRegistered = false;
    ServiceContext m_context;
    std::map<QString, Entry> m_entries;
};

} // namespace quillmar
