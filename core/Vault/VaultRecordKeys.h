#pragma once

#include <QStringView>

// The keys of an item's sealed payload and of its usage and meta entries. Other clients read and
// write the same payloads, so these texts are a stored format.
namespace quillmar::vaultKeys {

inline constexpr QStringView Type = u"type";
inline constexpr QStringView Data = u"data";

// Payload
inline constexpr QStringView Username = u"username";
inline constexpr QStringView Password = u"password";
inline constexpr QStringView Usages = u"usages";
inline constexpr QStringView Meta = u"meta";
inline constexpr QStringView Users = u"users";
inline constexpr QStringView CredId = u"credId";
inline constexpr QStringView UserId = u"userId";
inline constexpr QStringView Name = u"name";
inline constexpr QStringView Email = u"email";
inline constexpr QStringView Permission = u"permission";
inline constexpr QStringView IsChimeMFAEnabled = u"isChimeMFAEnabled";

// Usages
inline constexpr QStringView Url = u"url";
inline constexpr QStringView NavigateUrl = u"navigateUrl";
inline constexpr QStringView AutofillData = u"autofillData";
inline constexpr QStringView PackageName = u"packageName";
inline constexpr QStringView PrettyName = u"prettyName";
inline constexpr QStringView Uri = u"uri";
inline constexpr QStringView Id = u"id";
inline constexpr QStringView RpId = u"rpId";
inline constexpr QStringView UserHandle = u"userHandle";
inline constexpr QStringView Algorithm = u"algorithm";
inline constexpr QStringView PrivateKey = u"privateKey";
inline constexpr QStringView CreatedAt = u"createdAt";

// Meta
inline constexpr QStringView Archived = u"archived";
inline constexpr QStringView Enabled = u"enabled";
inline constexpr QStringView UpdatedAt = u"updatedAt";
inline constexpr QStringView Note = u"note";
inline constexpr QStringView FavoritedBy = u"favoritedBy";
inline constexpr QStringView Counter = u"counter";
inline constexpr QStringView UsedBy = u"usedBy";
inline constexpr QStringView Timestamp = u"timestamp";
inline constexpr QStringView Application = u"application";
inline constexpr QStringView Device = u"device";
inline constexpr QStringView Location = u"location";
inline constexpr QStringView Platform = u"platform";
inline constexpr QStringView DeviceId = u"deviceId";
inline constexpr QStringView ChangedBy = u"changedBy";
inline constexpr QStringView ChangedTime = u"changedTime";
inline constexpr QStringView LastUsed = u"lastUsed";

} // namespace quillmar::vaultKeys
