#pragma once

#include <QString>

namespace quillmar {

// The given name in a person's full name ("Ann" for "Ann Lee"); the whole name when it cannot be
// read as a person's name (no word that holds a letter).
QString givenName(const QString& fullName);

} // namespace quillmar
