#pragma once

#include <QWidget>

class QLineEdit;

#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/Passkeys/HTMLInputField.h"

namespace quillmar {

// The editing row of one recorded web-form input: its label (else its name or id) and its value
// editable, the value masked like the item's password for a password input. A new label is written
// under both "label" and "name"; every other entry of the input is kept.
class EditHTMLInputFieldView : public QWidget {
    Q_OBJECT

public:
    EditHTMLInputFieldView(const HTMLInputField& field,
        EditSecureVaultObjectFieldEditingView::GeneratorPresenter presentGenerator, QWidget* parent = nullptr);

    const HTMLInputField& field() const { return m_field; }
    // The value's own field, for focus and tests.
    QWidget* valueField() const { return m_valueField; }
    QLineEdit* labelField() const { return m_labelField; }

Q_SIGNALS:
    void fieldEdited(const quillmar::HTMLInputField& field);

private:
    void valueEdited(const QString& value);
    void labelEdited(const QString& label);

    HTMLInputField m_field;
    QWidget* m_valueField = nullptr;
    QLineEdit* m_labelField = nullptr;
};

} // namespace quillmar
