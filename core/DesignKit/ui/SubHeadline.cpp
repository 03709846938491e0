#include "core/DesignKit/ui/SubHeadline.h"

namespace quillmar {

SubHeadline::SubHeadline(const QString& title, QWidget* parent)
    : Headline(title, false, parent)
{
}

} // namespace quillmar
