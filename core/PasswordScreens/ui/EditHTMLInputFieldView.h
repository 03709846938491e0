#pragma once

#include <QWidget>

#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/Passkeys/HTMLInputField.h"

namespace quillmar {

// The editing row of one recorded web-form input: captioned by the input's label (or its kind's
// name), its value editable, masked like the item's password for a password input. Only the value
// changes; every other entry of the input is kept.
class EditHTMLInputFieldView : public QWidget {
    Q_OBJECT

public:
    EditHTMLInputFieldView(const HTMLInputField& field,
        EditSecureVaultObjectFieldEditingView::GeneratorPresenter presentGenerator, QWidget* parent = nullptr);

    const HTMLInputField& field() const { return m_field; }
    // The value's own field, for focus and tests.
    QWidget* valueField() const { return m_valueField; }

Q_SIGNALS:
    void fieldEdited(const quillmar::HTMLInputField& field);

private:
    void valueEdited(const QString& value);

    HTMLInputField m_field;
    QWidget* m_valueField = nullptr;
};

} // namespace quillmar
