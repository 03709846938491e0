#pragma once

#include <QString>

namespace quillmar {

// What the PIN boxes do with each change of the PIN text: strip what is not a decimal digit from both
// ends (a pasted " 1234 " becomes "1234"; a letter between digits stays), and report the PIN as
// entered when the trimmed text has exactly the boxes' count of characters. Longer text is kept, not
// cut, and reports nothing. Characters are what a reader sees: an emoji or an accented letter between
// the digits counts once, a digit outside the basic plane is a digit.
class PinEntryRule {
public:
    PinEntryRule() = delete;

    static QString trimmed(const QString& text);
    static bool isComplete(const QString& trimmedText, int count);
    // The number of characters the text shows, one box each.
    static qsizetype characterCount(const QString& text);
};

} // namespace quillmar
