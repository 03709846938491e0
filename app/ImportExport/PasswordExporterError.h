#pragma once

#include "base/Error.h"

namespace quillmar {

enum class PasswordExporterErrorCode { failedToGetVaultObjects, noPasswordToExport, failedToLoadVaultObjects };

// Why nothing could be exported; the text is what the export screen shows.
class PasswordExporterError : public CodedError<PasswordExporterErrorCode> {
public:
    static PasswordExporterError failedToGetVaultObjects()
    {
        return { Code::failedToGetVaultObjects, u"Your passwords are not loaded yet."_qs };
    }
    // The load the export waited for (the vault read again after an import) failed, for `reason`.
    static PasswordExporterError failedToLoadVaultObjects(const QString& reason)
    {
        return { Code::failedToLoadVaultObjects, u"Your passwords could not be loaded: "_qs + reason };
    }
    static PasswordExporterError noPasswordToExport()
    {
        return { Code::noPasswordToExport, u"There are no passwords with a website to export."_qs };
    }

private:
    using CodedError::CodedError;
};

} // namespace quillmar
