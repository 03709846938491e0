#pragma once

#include <QtGlobal>

namespace quillmar {

// Counts of an import's items, for a summary that shows only numbers.
struct ImportedVaultObjectInfo {
    qsizetype skipped = 0;
    qsizetype imported = 0;
};

} // namespace quillmar
