#include "core/PasswordScreens/ui/AutofillDataView.h"

#include <QVBoxLayout>

#include "core/PasswordScreens/ui/HTMLInputFieldDataView.h"

namespace quillmar {

AutofillDataView::AutofillDataView(const AutofillData& autofillData, bool canViewSecrets,
    VaultObjectSecureFieldView::Gate callback, Pasteboard& pasteboard, VaultObjectURLView::Opener openURL,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("autofillData"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QList<HTMLInputField> inputs;
    if (const std::optional<HTMLInputField> initial = autofillData.initialUsername()) {
        inputs.append(*initial);
    }
    inputs.append(autofillData.unclassifiedInputsData());
    inputs.append(autofillData.allUsernames());
    for (const HTMLInputField& input : std::as_const(inputs)) {
        auto* view = new HTMLInputFieldDataView(input, canViewSecrets, callback, pasteboard, openURL, this);
        layout->addWidget(view);
        if (view->row()) {
            ++m_rowCount;
        }
    }
}

} // namespace quillmar
