#include "core/PasswordScreens/ui/AutofillDataView.h"

#include <QVBoxLayout>

#include "core/Passkeys/AutofillFieldRows.h"
#include "core/PasswordScreens/ui/VaultObjectItemView.h"

namespace quillmar {

AutofillDataView::AutofillDataView(const AutofillData& autofillData, bool canViewSecrets,
    VaultObjectSecureFieldView::Gate callback, Pasteboard& pasteboard, VaultObjectURLView::Opener openURL,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("autofillData"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const AutofillFieldRows::Row& row : AutofillFieldRows::rows(autofillData, canViewSecrets)) {
        QWidget* view = nullptr;
        switch (row.kind) {
        case AutofillFieldRows::Kind::secure:
            view = new VaultObjectSecureFieldView(VaultObjectSecureFieldView::Custom { row.title }, row.value,
                row.canViewSecret, callback, pasteboard, this);
            break;
        case AutofillFieldRows::Kind::url:
            view = new VaultObjectURLView(row.title, row.value, row.isURL, pasteboard, openURL, this);
            break;
        case AutofillFieldRows::Kind::plain:
            view = new VaultObjectItemView(row.title, row.value, pasteboard, this);
            break;
        }
        layout->addWidget(view);
        ++m_rowCount;
    }
}

} // namespace quillmar
