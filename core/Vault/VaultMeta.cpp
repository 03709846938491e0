#include "core/Vault/VaultMeta.h"

#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

namespace {

template <std::size_t Index = 0, typename Variant>
void emplaceMetaKind(Variant& value, std::size_t index, const QJsonObject& dictionary)
{
    if constexpr (Index < std::variant_size_v<Variant> - 1) {
        if (index == Index) {
            value.template emplace<Index>(dictionary);
            return;
        }
        emplaceMetaKind<Index + 1>(value, index, dictionary);
    }
}

} // namespace

VaultMeta::VaultMeta(const QJsonObject& dictionary)
    : m_value(Unknown { dictionary })
{
    const QJsonValue type = dictionary.value(vaultKeys::Type);
    if (!type.isString()) {
        return;
    }
    const MetaType kind = enumFromRawValue<MetaType>(type.toString()).value_or(MetaType::unknown);
    if (kind != MetaType::unknown) {
        emplaceMetaKind(m_value, static_cast<std::size_t>(kind), dictionary);
    }
}

QJsonObject VaultMeta::rawDictionary() const
{
    if (const Unknown* held = get<Unknown>()) {
        return held->dictionary;
    }
    QJsonObject dictionary = std::visit(
        [](const auto& record) -> QJsonObject {
            if constexpr (std::is_same_v<std::decay_t<decltype(record)>, Unknown>) {
                return record.dictionary;
            } else {
                return record.rawDictionary();
            }
        },
        m_value);
    dictionary.insert(vaultKeys::Type, rawValue(type()).toString());
    return dictionary;
}

} // namespace quillmar
