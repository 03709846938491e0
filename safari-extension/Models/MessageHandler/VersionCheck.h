#pragma once

#include <QString>

#include "base/Error.h"

namespace quillmar::safari {

// Whether the dotted `version` is at least `minimum`, component by component; a component that is no
// decimal integer counts as 0, and missing components as 0.
bool versionAtLeast(const QString& minimum, const QString& version);

// A text thrown as an error; its description is the text.
class TextError : public Error {
public:
    using Error::Error;
};

} // namespace quillmar::safari
