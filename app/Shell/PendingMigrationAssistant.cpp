#include "app/Shell/PendingMigrationAssistant.h"

#include "app/Shell/ShellKeys.h"
#include "base/QMLogger.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

PendingMigrationAssistant::PendingMigrationAssistant(std::shared_ptr<platform::SettingsStore> standardDefaults)
    : m_standardDefaults(std::move(standardDefaults))
{
}

bool PendingMigrationAssistant::migrated() const
{
    return m_standardDefaults->value(ShellSettings::migrated);
}

QCoro::Task<bool> PendingMigrationAssistant::migrate()
{
    QMLogger::migration().info(u"No previous version's data can be read on this system");
    m_standardDefaults->setValue(ShellSettings::migrated, true);
    co_return false;
}

} // namespace quillmar
