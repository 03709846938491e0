#pragma once

#include <optional>

#include <QString>

namespace quillmar {

// Where one endpoint lives. `rawValue` is the endpoint's own name (what the client logs and compares
// with its logging exclusions); `path` is appended to the base address; `basePath`, when present,
// replaces the configured service address for this endpoint.
struct NetworkPath {
    QString rawValue;
    QString path;
    std::optional<QString> basePath;

    // An endpoint of the main service: "/api/" followed by its name.
    static NetworkPath api(const QString& rawValue);

    // A whole path used as it stands for both its name and its path, as self-sending requests build it.
    static NetworkPath literal(const QString& path);

    friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

} // namespace quillmar
