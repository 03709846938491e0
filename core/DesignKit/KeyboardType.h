#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The keyboard a field asks for. Kept for the callers' configurations; a desktop keyboard has one
// layout, so it changes nothing here.
enum class KeyboardType {
    standard,
    asciiCapable,
    numbersAndPunctuation,
    URL,
    numberPad,
    phonePad,
    namePhonePad,
    emailAddress,
    decimalPad,
    twitter,
    webSearch,
    asciiCapableNumberPad,
};

template <>
inline constexpr auto enumTable<KeyboardType> = makeEnumTable<KeyboardType, int>(u"KeyboardType",
    { { KeyboardType::standard, 0 }, { KeyboardType::asciiCapable, 1 }, { KeyboardType::numbersAndPunctuation, 2 },
        { KeyboardType::URL, 3 }, { KeyboardType::numberPad, 4 }, { KeyboardType::phonePad, 5 },
        { KeyboardType::namePhonePad, 6 }, { KeyboardType::emailAddress, 7 }, { KeyboardType::decimalPad, 8 },
        { KeyboardType::twitter, 9 }, { KeyboardType::webSearch, 10 }, { KeyboardType::asciiCapableNumberPad, 11 } });

} // namespace quillmar
