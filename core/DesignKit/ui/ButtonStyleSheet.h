#pragma once

#include <QString>

#include "core/DesignKit/ButtonRole.h"

namespace quillmar {

// Style sheets that draw a push button with the kit's fills and label colours, state by state, as
// the decisions in ButtonRole.h give them.
struct ButtonStyleSheet {
    static QString primary(ButtonRole role);
    static QString secondary();
    static QString tertiary(ButtonRole role, bool windowActive);
};

} // namespace quillmar
