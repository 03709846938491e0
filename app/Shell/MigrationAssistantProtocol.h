#pragma once

#include <qcoro/qcorotask.h>

namespace quillmar {

// Takes over the previous major version's keys and accounts, once per installation.
class MigrationAssistantProtocol {
public:
    virtual ~MigrationAssistantProtocol() = default;

    // Whether the migration already ran here (the standard-defaults flag "migrated").
    virtual bool migrated() const = 0;
    // Runs it and leaves `migrated` true; true when accounts were taken over.
    virtual QCoro::Task<bool> migrate() = 0;
};

} // namespace quillmar
