#include "app/ImportExport/ImportedPassword.h"

#include <type_traits>

#include <QHashFunctions>

#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/LowercaseUUID.h"

namespace quillmar {

ImportedPassword ImportedPassword::fromJson(const QJsonObject& object)
{
    ImportedPassword entry;
    entry.title = json::optionalField<QString>(object, u"title"_qs);
    entry.username = json::field<QString>(object, u"username"_qs);
    entry.password = json::field<QString>(object, u"password"_qs);
    entry.urls = json::field<QStringList>(object, u"urls"_qs);
    entry.OTPAuth = json::optionalField<QString>(object, u"OTPAuth"_qs);
    entry.note = json::optionalField<QString>(object, u"note"_qs);
    entry.favorited = json::optionalField<bool>(object, u"favorited"_qs);
    entry.archived = json::optionalField<bool>(object, u"archived"_qs);
    entry.created = json::optionalField<QDateTime>(object, u"created"_qs);
    entry.updated = json::optionalField<QDateTime>(object, u"updated"_qs);
    entry.lastUsed = json::optionalField<QDateTime>(object, u"lastUsed"_qs);
    entry.id = json::field<LowercaseUUID>(object, u"id"_qs).uuid();
    return entry;
}

namespace {

// An absent value hashes apart from every present one; Qt has no hash of a bool, so one is an int.
template <typename T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    if (!value) {
        return qHashMulti(seed, 0);
    }
    if constexpr (std::is_same_v<T, bool>) {
        return qHashMulti(seed, 1, int(*value));
    } else {
        return qHashMulti(seed, 1, *value);
    }
}

} // namespace

size_t qHash(const ImportedPassword& entry, size_t seed) noexcept
{
    seed = hashOptional(entry.title, seed);
    seed = qHashMulti(seed, entry.username, entry.password, entry.urls);
    seed = hashOptional(entry.OTPAuth, seed);
    seed = hashOptional(entry.note, seed);
    seed = hashOptional(entry.favorited, seed);
    seed = hashOptional(entry.archived, seed);
    seed = hashOptional(entry.created, seed);
    seed = hashOptional(entry.updated, seed);
    seed = hashOptional(entry.lastUsed, seed);
    return qHashMulti(seed, entry.id);
}

} // namespace quillmar
