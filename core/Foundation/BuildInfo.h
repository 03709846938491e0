#pragma once

#include <optional>

#include <QString>

namespace quillmar {

// The version texts of the running build and its configuration.
class BuildInfo {
public:
    enum class BuildConfig { debug, staging, release, beta };

    BuildInfo() = delete;

    // "1.2.3  build 123 (abc1234)" with the source revision (two blanks before "build"),
    // "1.2.3 (123)" without one, "Unknown" when a version is missing.
    static QString version();
    // The short version ("1.2.3"), which the browser bridge reports as the application's version.
    static std::optional<QString> bundleVersion();
    static BuildConfig config() { return BuildConfig::release; }

    static bool isRelease(BuildConfig config) { return config == BuildConfig::release || config == BuildConfig::beta; }
    static bool detailLogging(BuildConfig config) { return config != BuildConfig::release; }

    // The rule behind `version()`, on the build's version entries (absent when missing).
    static QString versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& bundleVersion,
        const std::optional<QString>& gitSha1);
};

} // namespace quillmar
