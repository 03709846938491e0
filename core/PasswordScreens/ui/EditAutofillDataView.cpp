#include "core/PasswordScreens/ui/EditAutofillDataView.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/PasswordScreens/ui/DeleteVaultObjectFieldButtonModifier.h"
#include "core/PasswordScreens/ui/EditHTMLInputFieldView.h"

namespace quillmar {

EditAutofillDataView::EditAutofillDataView(const AutofillData& autofillData,
    EditSecureVaultObjectFieldEditingView::GeneratorPresenter presentGenerator, QWidget* parent)
    : QWidget(parent)
    , m_data(autofillData)
    , m_presentGenerator(std::move(presentGenerator))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("editAutofillDataView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QList<HTMLInputField> EditAutofillDataView::fields(List list) const
{
    return list == List::unclassified ? m_data.unclassifiedInputsData() : m_data.allUsernames();
}

void EditAutofillDataView::setFields(List list, const QList<HTMLInputField>& fields)
{
    if (list == List::unclassified) {
        m_data.setUnclassifiedInputsData(fields);
    } else {
        m_data.setAllUsernames(fields);
    }
}

void EditAutofillDataView::rebuild()
{
    for (DeleteVaultObjectFieldButtonModifier* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const std::optional<HTMLInputField> initial = m_data.initialUsername();
    if (initial && !initial->isEmpty()) {
        addRow(
            *initial,
            [this](const HTMLInputField& field) {
                m_data.setInitialUsername(field);
                Q_EMIT autofillDataEdited(m_data);
            },
            [this] {
                // The key stays, holding an empty input, which shows no row.
                m_data.setInitialUsername(HTMLInputField());
                Q_EMIT autofillDataEdited(m_data);
                rebuild();
            });
    }
    for (const List list : { List::unclassified, List::usernames }) {
        const QList<HTMLInputField> inputs = fields(list);
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            addRow(
                inputs[i], [this, list, i](const HTMLInputField& field) { editListField(list, i, field); },
                [this, list, i] { deleteListField(list, i); });
        }
    }
}

void EditAutofillDataView::addRow(
    const HTMLInputField& field, std::function<void(const HTMLInputField&)> edit, std::function<void()> remove)
{
    // An input with nothing in it (no label, name, id, kind or value) gives no row at all.
    if (field.isEmpty()) {
        return;
    }
    auto* editor = new EditHTMLInputFieldView(field, m_presentGenerator);
    connect(editor, &EditHTMLInputFieldView::fieldEdited, this, std::move(edit));
    // The row goes on once its button's press has been handled.
    auto* row = new DeleteVaultObjectFieldButtonModifier(
        editor, true, [this, remove = std::move(remove)] { QTimer::singleShot(0, this, remove); }, this);
    m_layout->addWidget(row);
    m_rows.append(row);
}

void EditAutofillDataView::editListField(List list, qsizetype index, const HTMLInputField& field)
{
    QList<HTMLInputField> inputs = fields(list);
    if (index >= inputs.size()) {
        return;
    }
    inputs[index] = field;
    setFields(list, inputs);
    Q_EMIT autofillDataEdited(m_data);
}

void EditAutofillDataView::deleteListField(List list, qsizetype index)
{
    QList<HTMLInputField> inputs = fields(list);
    if (index >= inputs.size()) {
        return;
    }
    inputs.removeAt(index);
    setFields(list, inputs);
    Q_EMIT autofillDataEdited(m_data);
    rebuild();
}

} // namespace quillmar
