#pragma once

#include <QString>

#include "core/DesignKit/ButtonRole.h"

namespace quillmar {

// Style sheets that draw a push button with the kit's fills and label colours, state by state, as
// the decisions in ButtonRole.h give them.
struct ButtonStyleSheet {
    static QString primary(ButtonRole role);
    static QString secondary();
    // One checkable segment of a row of choices: the chosen one filled as a call to action, the
    // others as quiet secondary buttons, so the row always shows which one is on.
    static QString segment();
};

} // namespace quillmar
