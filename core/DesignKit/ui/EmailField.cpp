#include "core/DesignKit/ui/EmailField.h"

namespace quillmar {

EmailField::EmailField(QWidget* parent)
    : QMTextField(tr("Email address"), TextContentType::email, Autocapitalization::never, false, parent)
{
    setAccessibleName(tr("Email address"));
}

} // namespace quillmar
