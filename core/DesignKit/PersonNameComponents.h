#pragma once

#include <optional>

#include <QString>

namespace quillmar {

// The given and family name read from a person's full name: "Ann Lee" and "Lee, Ann" both give Ann
// and Lee; "Ann" gives a given name only. A text with no word holding a letter is not a name.
struct PersonNameComponents {
    QString givenName;
    QString familyName;

    static std::optional<PersonNameComponents> parse(const QString& fullName);
};

} // namespace quillmar
