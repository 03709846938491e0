#include "core/PasswordScreens/ui/HTMLInputFieldDataView.h"

#include <QVBoxLayout>

#include "core/Passkeys/AutofillFieldRows.h"
#include "core/PasswordScreens/ui/VaultObjectItemView.h"

namespace quillmar {

HTMLInputFieldDataView::HTMLInputFieldDataView(const HTMLInputField& input, bool canViewSecrets,
    VaultObjectSecureFieldView::Gate callback, Pasteboard& pasteboard, VaultObjectURLView::Opener openURL,
    QWidget* parent)
    : QWidget(parent)
    , m_input(input)
{
    setObjectName(QStringLiteral("htmlInputField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<AutofillFieldRows::Row> shown = AutofillFieldRows::row(input, canViewSecrets);
    if (!shown) {
        // Takes no room in the list it sits in.
        setVisible(false);
        return;
    }
    switch (shown->kind) {
    case AutofillFieldRows::Kind::secure:
        m_row = new VaultObjectSecureFieldView(VaultObjectSecureFieldView::Custom { shown->title }, shown->value,
            shown->canViewSecret, std::move(callback), pasteboard, this);
        break;
    case AutofillFieldRows::Kind::url:
        m_row = new VaultObjectURLView(shown->title, shown->value, shown->isURL, pasteboard, std::move(openURL), this);
        break;
    case AutofillFieldRows::Kind::plain:
        m_row = new VaultObjectItemView(shown->title, shown->value, pasteboard, this);
        break;
    }
    layout->addWidget(m_row);
}

} // namespace quillmar
