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
    // The caption is the input's label (else its name or id), and the user may rename it.
    const QString caption = field.viewLabel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (row.isSecure) {
        auto* secure
            = new EditSecureVaultObjectFieldEditingView(EditSecureVaultObjectFieldEditingView::Custom { caption },
                caption, field.value(), true, std::move(presentGenerator), this);
        connect(
            secure, &EditSecureVaultObjectFieldEditingView::textChanged, this, &EditHTMLInputFieldView::valueEdited);
        connect(
            secure, &EditSecureVaultObjectFieldEditingView::labelChanged, this, &EditHTMLInputFieldView::labelEdited);
        m_valueField = secure->valueField();
        m_labelField = secure->labelField();
        layout->addWidget(secure);
        return;
    }
    auto* plain = new EditVaultObjectFieldView(caption, field.value(), row.contentType, row.placeholder, true, this);
    connect(plain, &EditVaultObjectFieldView::valueEdited, this, &EditHTMLInputFieldView::valueEdited);
    connect(plain, &EditVaultObjectFieldView::labelEdited, this, &EditHTMLInputFieldView::labelEdited);
    m_valueField = plain->valueField();
    m_labelField = plain->labelField();
    layout->addWidget(plain);
}

void EditHTMLInputFieldView::labelEdited(const QString& label)
{
    if (label == m_field.viewLabel()) {
        return;
    }
    // Written under both "label" and "name", so the new text is what every reader of the input shows.
    m_field.setViewLabel(label);
    Q_EMIT fieldEdited(m_field);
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
