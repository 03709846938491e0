#pragma once

#include <QString>

namespace quillmar {

// The given name in a person's full name ("Ann" for "Ann Lee"); the whole name when it cannot be
// read as a person's name (no word that holds a letter).
QString givenName(const QString& fullName);

// The family name in a person's full name ("Lee" for "Ann Lee" and "Lee, Ann"); empty when the name
// has none or cannot be read as a person's name.
QString familyName(const QString& fullName);

} // namespace quillmar
