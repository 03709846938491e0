#include "core/DesignKit/ui/TertiaryButtonStyle.h"

#include <QPushButton>

#include "core/DesignKit/ui/ButtonStyleSheet.h"

namespace quillmar {

void TertiaryButtonStyle::apply(QPushButton* button, ButtonRole role)
{
    button->setStyleSheet(ButtonStyleSheet::tertiaryFollowingWindow(role));
}

} // namespace quillmar
