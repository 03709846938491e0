#pragma once

#include <QStringView>

namespace quillmar {

// Yes-or-no questions about a text, answered with fixed case-insensitive regular expressions.
class RegexUtil {
public:
    RegexUtil() = delete;

    // Somewhere in the text: something shaped like a web address ("see ab.cd" is one).
    static bool isURL(QStringView text);
    // Somewhere in the text, between word boundaries: an e-mail address.
    static bool isEmail(QStringView email);
    // The whole text is four dot-separated groups of one to three digits (values are not checked).
    static bool isIPAddress(QStringView text);
};

} // namespace quillmar
