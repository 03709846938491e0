#include "core/Passkeys/PasskeyRegistrationLimits.h"

#include <algorithm>

#include "core/Foundation/URLUtil.h"

namespace quillmar {

namespace {

// Counted in characters, so a name written outside the Basic Multilingual Plane gets as many as one
// written inside it; a character takes at most two code units.
bool hasAtMostCharacters(const QString& text, qsizetype limit)
{
    if (text.size() <= limit) {
        return true;
    }
    if (text.size() > 2 * limit) {
        return false;
    }
    const qsizetype lowSurrogates
        = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
    return text.size() - lowSurrogates <= limit;
}

} // namespace

bool PasskeyRegistrationLimits::isAcceptableRpId(const QString& rpId)
{
    // The length first: the suffix lookup never sees an unbounded text.
    return !rpId.isEmpty() && hasAtMostCharacters(rpId, MaxRpIdLength) && !URLUtil::isPublicSuffix(rpId);
}

bool PasskeyRegistrationLimits::isAcceptableUserHandle(const QByteArray& userHandle)
{
    return !userHandle.isEmpty() && userHandle.size() <= MaxUserHandleLength;
}

bool PasskeyRegistrationLimits::isAcceptableName(const QString& name)
{
    return hasAtMostCharacters(name, MaxNameLength);
}

} // namespace quillmar
