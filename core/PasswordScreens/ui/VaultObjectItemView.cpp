#include "core/PasswordScreens/ui/VaultObjectItemView.h"

#include <QLabel>

namespace quillmar {

VaultObjectItemView::VaultObjectItemView(
    const QString& title, const QString& value, Pasteboard& pasteboard, QWidget* parent)
    : VaultObjectItemViewContainer(title, value, new QLabel(value), pasteboard, parent)
{
    content()->setObjectName(QStringLiteral("fieldValue"));
    static_cast<QLabel*>(content())->setTextFormat(Qt::PlainText);
}

} // namespace quillmar
