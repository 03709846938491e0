#include "core/Networking/UnexpectedAPIResponseError.h"

#include "base/QMLogger.h"

namespace quillmar {

UnexpectedAPIResponseError::UnexpectedAPIResponseError(int status, SourceLocation location)
    : Error(QStringLiteral("Unexpected error occured. Updating Quillmar app may solve this issue: Code ")
        + QString::number(status))
    , m_status(status)
{
    QMLogger::network().fault(u"Unexpected error: %ld in %s at %s:%ld",
        { status, QString::fromUtf8(location.function_name()), QString::fromUtf8(location.file_name()),
            static_cast<qint64>(location.line()) });
}

QString UnexpectedAPIResponseError::errorTitle() const
{
    return QStringLiteral("Unknown Error");
}

} // namespace quillmar
