#include "core/Account/GivenName.h"

#include "core/DesignKit/PersonNameComponents.h"

namespace quillmar {

// The letter badges read names with the same parser, so a greeting and a badge never disagree.
QString givenName(const QString& fullName)
{
    const auto components = PersonNameComponents::parse(fullName);
    return components ? components->givenName : fullName;
}

QString familyName(const QString& fullName)
{
    const auto components = PersonNameComponents::parse(fullName);
    return components ? components->familyName : QString();
}

} // namespace quillmar
