#pragma once

#include <QWidget>

#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/Passkeys/AutofillData.h"

class QVBoxLayout;

namespace quillmar {

class DeleteVaultObjectFieldButtonModifier;

// The recorded web-form inputs of one website row, each editable and deletable: the initial username
// (when it holds anything), then the other inputs, then the username inputs. Every change is a new
// value announced whole; inputs are added elsewhere and are never reordered here.
class EditAutofillDataView : public QWidget {
    Q_OBJECT

public:
    EditAutofillDataView(const AutofillData& autofillData,
        EditSecureVaultObjectFieldEditingView::GeneratorPresenter presentGenerator, QWidget* parent = nullptr);

    const AutofillData& autofillData() const { return m_data; }
    QList<DeleteVaultObjectFieldButtonModifier*> rows() const { return m_rows; }

Q_SIGNALS:
    void autofillDataEdited(const quillmar::AutofillData& autofillData);

private:
    enum class List { unclassified, usernames };

    void rebuild();
    void addRow(
        const HTMLInputField& field, std::function<void(const HTMLInputField&)> edit, std::function<void()> remove);
    void editListField(List list, qsizetype index, const HTMLInputField& field);
    void deleteListField(List list, qsizetype index);
    QList<HTMLInputField> fields(List list) const;
    void setFields(List list, const QList<HTMLInputField>& fields);

    AutofillData m_data;
    EditSecureVaultObjectFieldEditingView::GeneratorPresenter m_presentGenerator;
    QVBoxLayout* m_layout;
    QList<DeleteVaultObjectFieldButtonModifier*> m_rows;
};

} // namespace quillmar
