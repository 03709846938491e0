#pragma once

#include <memory>

#include "app/Shell/MigrationAssistant.h"

namespace quillmar {

namespace platform {
class SettingsStore;
}

// Until the previous version's data can be read on this system there is nothing to take over: the
// migration marks itself done ("migrated") and reports that nobody was taken over.
class PendingMigrationAssistant : public MigrationAssistant {
public:
    explicit PendingMigrationAssistant(std::shared_ptr<platform::SettingsStore> standardDefaults);

    bool migrated() const override;
    QCoro::Task<bool> migrate() override;

private:
    std::shared_ptr<platform::SettingsStore> m_standardDefaults;
};

} // namespace quillmar
