#pragma once

#include "base/Error.h"

namespace quillmar {

enum class PasswordExporterErrorCode { failedToGetVaultObjects, noPasswordToExport };

// Why nothing could be exported; the text is what the export screen shows.
class PasswordExporterError : public CodedError<PasswordExporterErrorCode> {
public:
    static PasswordExporterError failedToGetVaultObjects()
    {
        return { Code::failedToGetVaultObjects, u"Your passwords are not loaded yet."_qs };
    }
    static PasswordExporterError noPasswordToExport()
    {
        return { Code::noPasswordToExport, u"There are no passwords with a website to export."_qs };
    }

private:
    using CodedError::CodedError;
};

} // namespace quillmar
