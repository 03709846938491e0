#pragma once

#include <QStringView>

// The keys of the form-field records saved in vault items; other clients read them, so they bind.
namespace quillmar::AutofillKeys {

inline constexpr QStringView id = u"id";
inline constexpr QStringView type = u"type";
inline constexpr QStringView label = u"label";
inline constexpr QStringView name = u"name";
inline constexpr QStringView value = u"value";
inline constexpr QStringView option = u"option";
inline constexpr QStringView autocomplete = u"autocomplete";

inline constexpr QStringView initialUsername = u"initialUsername";
inline constexpr QStringView unclassifiedInputsData = u"unclassifiedInputsData";
inline constexpr QStringView allUsernames = u"allUsernames";

} // namespace quillmar::AutofillKeys
