#include "core/Passkeys/PasskeyRegistrationLimits.h"

#include <algorithm>

#include <QUrl>

#include "core/Foundation/URLUtil.h"

namespace quillmar {

namespace {

// The longest label of a domain name, in its ACE form.
constexpr qsizetype MaxLabelLength = 63;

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

// A host name: in its ACE form, labels of 1 to 63 letters, digits and hyphens joined by dots. Checked
// before the suffix lookup, which reads a padded or malformed name (" com", ".") as no listed suffix:
// such a text would be stored as a relying party that no site is.
bool isHostName(const QString& name)
{
    const QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty()) {
        return false;
    }
    qsizetype labelLength = 0;
    for (const char c : ace) {
        if (c == '.') {
            if (labelLength == 0) {
                return false;
            }
            labelLength = 0;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
            if (++labelLength > MaxLabelLength) {
                return false;
            }
        } else {
            return false;
        }
    }
    return labelLength > 0;
}

} // namespace

bool PasskeyRegistrationLimits::isAcceptableRpId(const QString& rpId)
{
    // The length first: the name checks never see an unbounded text.
    return !rpId.isEmpty() && hasAtMostCharacters(rpId, MaxRpIdLength) && isHostName(rpId)
        && !URLUtil::isPublicSuffix(rpId);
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
