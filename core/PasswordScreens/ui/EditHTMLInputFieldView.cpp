#include "core/PasswordScreens/ui/EditHTMLInputFieldView.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Passkeys/AutofillFieldRows.h"
#include "core/PasswordScreens/ui/EditVaultObjectFieldView.h"
#include "core/DesignKit/ui/QMTextField.h"

namespace quillmar {

EditHTMLInputFieldView::EditHTMLInputFieldView(const HTMLInputField& field,
    EditSecureVaultObjectFieldEditingView::GeneratorPresenter presentGenerator, QWidget* parent)
    : QWidget(parent)
    , m_field(field)
{
    setObjectName(QStringLiteral("editInputFieldView"));
    const AutofillFieldRows::EditRow row
        = AutofillFieldRows::editRow(field).value_or(AutofillFieldRows::EditRow { false, TextContentType::text, {} });
    const QString caption = field.label().value_or(field.type() ? field.type()->label() : row.placeholder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (row.isSecure) {
        auto* secure
            = new EditSecureVaultObjectFieldEditingView(EditSecureVaultObjectFieldEditingView::Custom { caption },
                caption, field.value(), false, std::move(presentGenerator), this);
        connect(
            secure, &EditSecureVaultObjectFieldEditingView::textChanged, this, &EditHTMLInputFieldView::valueEdited);
        m_valueField = secure->valueField();
        layout->addWidget(secure);
        return;
    }
    auto* plain = new EditVaultObjectFieldView(caption, field.value(), row.contentType, row.placeholder, false, this);
    connect(plain, &EditVaultObjectFieldView::valueEdited, this, &EditHTMLInputFieldView::valueEdited);
    m_valueField = plain->valueField();
    layout->addWidget(plain);
}

void EditHTMLInputFieldView::valueEdited(const QString& value)
{
    if (value == m_field.value()) {
        return;
    }
    m_field.setValue(value);
    Q_EMIT fieldEdited(m_field);
}

} // namespace quillmar
