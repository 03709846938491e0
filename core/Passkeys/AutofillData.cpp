#include "core/Passkeys/AutofillData.h"

#include "core/Passkeys/AutofillKeys.h"

namespace quillmar {

namespace autofilldata {

using TextProperty = std::optional<QString> (HTMLInputField::*)() const;

// Both fields hold text under the property's key and the texts are equal (letter case counts).
bool sameText(const HTMLInputField& a, const HTMLInputField& b, TextProperty property)
{
    const std::optional<QString> left = (a.*property)();
    return left && left == (b.*property)();
}

bool isPassword(const HTMLInputField& field)
{
    const std::optional<HTMLInputFieldType> type = field.type();
    return type && type->kind() == HTMLInputFieldType::Kind::password;
}

} // namespace autofilldata

std::optional<HTMLInputField> AutofillData::initialUsername() const
{
    return m_storage.value<HTMLInputField>(AutofillKeys::initialUsername);
}

void AutofillData::setInitialUsername(const std::optional<HTMLInputField>& field)
{
    m_storage.set(AutofillKeys::initialUsername, field);
}

QList<HTMLInputField> AutofillData::unclassifiedInputsData() const
{
    return m_storage.list<HTMLInputField>(AutofillKeys::unclassifiedInputsData);
}

void AutofillData::setUnclassifiedInputsData(const QList<HTMLInputField>& fields)
{
    m_storage.set(AutofillKeys::unclassifiedInputsData, fields);
}

QList<HTMLInputField> AutofillData::allUsernames() const
{
    return m_storage.list<HTMLInputField>(AutofillKeys::allUsernames);
}

void AutofillData::setAllUsernames(const QList<HTMLInputField>& fields)
{
    m_storage.set(AutofillKeys::allUsernames, fields);
}

void AutofillData::updateInputFields(const QList<HTMLInputField>& fields)
{
    for (const HTMLInputField& field : fields) {
        updateInputField(field);
    }
}

void AutofillData::updateInputField(const HTMLInputField& field)
{
    // A password input is never the username: were it stored there, the password would later be
    // typed into the username input.
    if (!autofilldata::isPassword(field)) {
        const std::optional<HTMLInputField> initial = initialUsername();
        if (!initial) {
            // With no initial username yet, an input without id is taken as it (one with an id can
            // only be matched among the other inputs).
            if (!field.id()) {
                setInitialUsername(field);
                return;
            }
        } else if (field.id() || initial->id()) {
            if (field.id() == initial->id()) {
                setInitialUsername(field);
                return;
            }
        } else if (autofilldata::sameText(field, *initial, &HTMLInputField::name)
            || autofilldata::sameText(field, *initial, &HTMLInputField::label)) {
            // Two inputs without ids are the same input only when something else names them alike.
            setInitialUsername(field);
            return;
        }
    }

    QList<HTMLInputField> inputs = unclassifiedInputsData();
    for (HTMLInputField& input : inputs) {
        if (autofilldata::sameText(input, field, &HTMLInputField::id)
            || autofilldata::sameText(input, field, &HTMLInputField::name)
            || autofilldata::sameText(input, field, &HTMLInputField::label)) {
            input = field;
            setUnclassifiedInputsData(inputs);
            return;
        }
    }
}

bool AutofillData::storageEquals(const AutofillData& a, const AutofillData& b)
{
    return a.initialUsername() == b.initialUsername() && a.unclassifiedInputsData() == b.unclassifiedInputsData()
        && a.allUsernames() == b.allUsernames();
}

} // namespace quillmar
