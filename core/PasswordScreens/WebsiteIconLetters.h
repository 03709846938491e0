#pragma once

#include <QString>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

// The letter icon of an item without a website icon: the first two characters of its title, the
// first upper case and the second lower ("ab", "AB" -> "Ab"), on one of three colours chosen by the
// sum of every Unicode scalar of the whole title, so one title always gets the same colour.
class WebsiteIconLetters {
public:
    WebsiteIconLetters() = delete;

    static QString letters(const QString& label);
    static ColorName color(const QString& label);
};

} // namespace quillmar
