#pragma once

#include "base/Error.h"

namespace quillmar {

enum class ExportFileErrorCode { writeFailed };

// An exported file could not be written; the text is the file system's.
class ExportFileError : public CodedError<ExportFileErrorCode> {
public:
    explicit ExportFileError(QString message)
        : CodedError(Code::writeFailed, std::move(message))
    {
    }
};

} // namespace quillmar
