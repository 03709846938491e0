#include "core/Foundation/BuildInfo.h"

#include "BuildConfig.h"

namespace quillmar {

namespace {

// A version entry the build left empty counts as missing.
std::optional<QString> entry(const char* value)
{
    const QString text = QString::fromUtf8(value);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

QString BuildInfo::version()
{
    return versionText(entry(QUILLMAR_SHORT_VERSION), entry(QUILLMAR_BUNDLE_VERSION), entry(QUILLMAR_GIT_SHA1));
}

std::optional<QString> BuildInfo::bundleVersion()
{
    return entry(QUILLMAR_SHORT_VERSION);
}

QString BuildInfo::versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& bundleVersion,
    const std::optional<QString>& gitSha1)
{
    if (!shortVersion || !bundleVersion) {
        return QStringLiteral("Unknown");
    }
    if (gitSha1) {
        return *shortVersion + u"  build " + *bundleVersion + u" (" + *gitSha1 + u')';
    }
    return *shortVersion + u" (" + *bundleVersion + u')';
}

} // namespace quillmar
