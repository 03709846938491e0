#include "core/Passkeys/HTMLInputField.h"

#include "core/Foundation/JsonCoding.h"
#include "core/Passkeys/AutofillKeys.h"

namespace quillmar {

namespace htmlinputfield {

// The keys of a field other than "value", in coding order.
constexpr QStringView OptionalKeys[] = { AutofillKeys::id, AutofillKeys::type, AutofillKeys::label, AutofillKeys::name,
    AutofillKeys::option, AutofillKeys::autocomplete };

} // namespace htmlinputfield

HTMLInputField::HTMLInputField(const HTMLInputFieldType& type, const QString& label, const QString& value)
{
    setType(type);
    setLabel(label);
    setValue(value);
}

HTMLInputField HTMLInputField::fromJson(const QJsonObject& object)
{
    HTMLInputField field;
    for (const QStringView key : htmlinputfield::OptionalKeys) {
        const QJsonValue value = object.value(key);
        if (value.isString()) {
            field.m_storage.set(key, value.toString());
        }
    }
    field.setValue(json::field<QString>(object, AutofillKeys::value.toString()));
    return field;
}

QJsonObject HTMLInputField::toJson() const
{
    // The stored values that read as their properties, so a wrong-kind value is not passed on.
    QJsonObject object;
    for (const QStringView key : htmlinputfield::OptionalKeys) {
        if (const std::optional<QString> text = m_storage.value<QString>(key)) {
            object.insert(key, *text);
        }
    }
    object.insert(AutofillKeys::value, value());
    return object;
}

std::optional<QString> HTMLInputField::id() const
{
    return m_storage.value<QString>(AutofillKeys::id);
}

void HTMLInputField::setId(const std::optional<QString>& id)
{
    m_storage.set(AutofillKeys::id, id);
}

std::optional<HTMLInputFieldType> HTMLInputField::type() const
{
    const std::optional<QString> raw = m_storage.value<QString>(AutofillKeys::type);
    return raw ? std::optional(HTMLInputFieldType(*raw)) : std::nullopt;
}

void HTMLInputField::setType(const std::optional<HTMLInputFieldType>& type)
{
    m_storage.set(AutofillKeys::type, type ? std::optional(type->rawValue()) : std::nullopt);
}

std::optional<QString> HTMLInputField::label() const
{
    return m_storage.value<QString>(AutofillKeys::label);
}

void HTMLInputField::setLabel(const std::optional<QString>& label)
{
    m_storage.set(AutofillKeys::label, label);
}

std::optional<QString> HTMLInputField::name() const
{
    return m_storage.value<QString>(AutofillKeys::name);
}

void HTMLInputField::setName(const std::optional<QString>& name)
{
    m_storage.set(AutofillKeys::name, name);
}

QString HTMLInputField::value() const
{
    return m_storage.text(AutofillKeys::value);
}

void HTMLInputField::setValue(const QString& value)
{
    m_storage.set(AutofillKeys::value, value);
}

std::optional<QString> HTMLInputField::option() const
{
    return m_storage.value<QString>(AutofillKeys::option);
}

void HTMLInputField::setOption(const std::optional<QString>& option)
{
    m_storage.set(AutofillKeys::option, option);
}

std::optional<QString> HTMLInputField::autocomplete() const
{
    return m_storage.value<QString>(AutofillKeys::autocomplete);
}

void HTMLInputField::setAutocomplete(const std::optional<QString>& autocomplete)
{
    m_storage.set(AutofillKeys::autocomplete, autocomplete);
}

QString HTMLInputField::viewLabel() const
{
    for (const std::optional<QString>& text : { label(), name(), id() }) {
        if (text && !text->isEmpty()) {
            return *text;
        }
    }
    return QString();
}

void HTMLInputField::setViewLabel(const QString& text)
{
    setLabel(text);
    setName(text);
}

bool HTMLInputField::isEmpty() const
{
    return !label() && !name() && !id() && !type() && value().isEmpty();
}

bool operator==(const HTMLInputField& a, const HTMLInputField& b)
{
    return a.id() == b.id() && a.type() == b.type() && a.label() == b.label() && a.name() == b.name()
        && a.value() == b.value() && a.option() == b.option() && a.autocomplete() == b.autocomplete();
}

} // namespace quillmar
