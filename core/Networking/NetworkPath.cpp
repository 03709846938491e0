#include "core/Networking/NetworkPath.h"

namespace quillmar {

NetworkPath NetworkPath::api(const QString& rawValue)
{
    return { rawValue, QStringLiteral("/api/") + rawValue, std::nullopt };
}

NetworkPath NetworkPath::literal(const QString& path)
{
    return { path, path, std::nullopt };
}

} // namespace quillmar
