#pragma once

#include <QString>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

// What a letter badge for a person shows: up to two initials, and a colour chosen by the person's
// position in a list.
struct InitialIconStyle {
    // The given name's and family name's first letters, a space standing in for a missing one; a text
    // that is not a name gives its first character, the empty text a space. Not yet upper-cased.
    static QString initialsOf(const QString& name);

    // Purple, primary, green, purple, ...; a negative position is taken as its non-negative remainder,
    // so no position falls outside the palette.
    static ColorName backgroundOf(int index);
};

} // namespace quillmar
