#include "core/Foundation/ServiceContainer.h"

namespace quillmar {

ServiceContainer::ServiceContainer(Registrar autoRegister, ServiceContext context)
    : m_autoRegister(std::move(autoRegister))
    , m_context(context)
{
}

ServiceContainer::~ServiceContainer() = default;

ServiceContext ServiceContainer::context() const
{
    std::lock_guard lock(m_mutex);
    return m_context;
}

void ServiceContainer::setContext(ServiceContext context)
{
    std::lock_guard lock(m_mutex);
    if (m_context == context) {
        return;
    }
    m_context = context;
    for (auto& [name, entry] : m_entries) {
        entry.instance.reset();
    }
}

void ServiceContainer::ensureAutoRegistered()
{
    // Called with the mutex held. The flag is set first because the registrar itself defines keys.
    if (m_autoRegistered) {
        return;
    }
    m_autoRegistered = true;
    if (m_autoRegister) {
        m_autoRegister(*this);
    }
}

void ServiceContainer::store(const QString& name, ServiceScope scope, std::type_index type, std::any builder)
{
    std::lock_guard lock(m_mutex);
    ensureAutoRegistered();
    Entry& slot = m_entries[name];
    // A re-declaration keeps an override a test installed but forgets the previous builders.
    slot.scope = scope;
    slot.builderType = type;
    slot.builder = std::move(builder);
    slot.testBuilder.reset();
    slot.instance.reset();
}

void ServiceContainer::setContextBuilder(const QString& name, ServiceContext context, std::any builder)
{
    // Only reached through the Definition that `define` returned, so the entry exists with this type.
    std::lock_guard lock(m_mutex);
    Entry& slot = m_entries.at(name);
    if (context == ServiceContext::Test) {
        slot.testBuilder = std::move(builder);
    } else {
        slot.builder = std::move(builder);
    }
    slot.instance.reset();
}

void ServiceContainer::storeOverride(const QString& name, std::type_index type, std::any builder)
{
    std::lock_guard lock(m_mutex);
    ensureAutoRegistered();
    Entry& slot = entry(name, type);
    slot.overrideBuilder = std::move(builder);
    slot.instance.reset();
}

void ServiceContainer::removeOverride(QStringView name)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(name.toString());
    if (it != m_entries.end() && it->second.overrideBuilder.has_value()) {
        it->second.overrideBuilder.reset();
        it->second.instance.reset();
    }
}

void ServiceContainer::reset()
{
    std::lock_guard lock(m_mutex);
    for (auto& [name, slot] : m_entries) {
        slot.overrideBuilder.reset();
        slot.instance.reset();
    }
}

ServiceContainer::Entry& ServiceContainer::entry(const QString& name, std::type_index type)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end()) {
        throw ResolutionError(QStringLiteral("No service is registered under \"%1\".").arg(name));
    }
    if (it->second.builderType != type) {
        throw ResolutionError(QStringLiteral("The service \"%1\" is registered with another type.").arg(name));
    }
    return it->second;
}

const std::any& ServiceContainer::builderInForce(const Entry& slot) const
{
    if (slot.overrideBuilder.has_value()) {
        return slot.overrideBuilder;
    }
    if (m_context == ServiceContext::Test && slot.testBuilder.has_value()) {
        return slot.testBuilder;
    }
    return slot.builder;
}

std::shared_ptr<void> ServiceContainer::resolveErased(QStringView name, std::type_index type, const ErasedBuild& build)
{
    // The lock is held while a builder runs, so that a singleton is built once; it is recursive
    // because builders resolve the services they depend on.
    std::lock_guard lock(m_mutex);
    ensureAutoRegistered();
    Entry& slot = entry(name.toString(), type);
    if (slot.scope == ServiceScope::Singleton && slot.instance) {
        return slot.instance;
    }
    // Copied: a builder may re-declare or override registrations while it runs.
    const std::any builder = builderInForce(slot);
    std::shared_ptr<void> instance = build(builder);
    if (slot.scope == ServiceScope::Singleton) {
        slot.instance = instance;
    }
    return instance;
}

} // namespace quillmar
