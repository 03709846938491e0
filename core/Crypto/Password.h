#pragma once

#include <optional>

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/EnumTable.h"

namespace quillmar {

class RandomSource;

// A password text with what the screens need to propose and judge one: random and memorable
// generation, the zxcvbn entropy estimate, a five-level strength and a coloured rendering.
// Generation draws from the secure random generator unless a source is passed in.
class Password {
public:
    enum class Strength {
        terrible = 0,
        weak = 1,
        fair = 2,
        good = 3,
        strong = 4,
    };

    // Character classes, by Unicode general category; only printable ASCII is ever tested.
    enum class CharSet {
        alphanumerics,
        decimalDigits,
        letters,
        lowercaseLetters,
        uppercaseLetters,
        symbols,
    };

    enum class Separator {
        hyphen = 0,
        slash = 1,
        period = 2,
        number = 3,
        symbol = 4,
    };

    // How one character of the coloured rendering is shown.
    enum class CharacterKind { Letter, Number, Other };
    struct ColoredRun {
        QString text;
        CharacterKind kind;
        friend bool operator==(const ColoredRun&, const ColoredRun&) = default;
    };

    explicit Password(QString value = {})
        : m_value(std::move(value))
    {
    }

    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }

    // `length` characters drawn uniformly from the union of `characterSets` among the printable
    // ASCII characters; empty for a length of 0 or less. Throws `PasswordGeneratorError` for a
    // positive length with no character set, which could never finish.
    static Password generateRandom(int length, const QList<CharSet>& characterSets);
    static Password generateRandom(int length, const QList<CharSet>& characterSets, RandomSource& random);

    // `numWords` words of the word list (repeats allowed), joined by the separator; `number` and
    // `symbol` draw a fresh separator character for every gap. Zero or fewer words give empty text.
    static Password generateMemorable(int numWords, bool capitalized, Separator separator);
    static Password generateMemorable(
        int numWords, bool capitalized, Separator separator, RandomSource& random, const QStringList& words);

    // zxcvbn's estimate, in bits.
    double entropy() const;
    Strength strength() const;
    static Strength strength(double entropyBits);

    // One run per character: letters, numbers (digits and other numerics) and everything else.
    QList<ColoredRun> attributedString() const;
    // The same as rich text for a label: letters keep the label's text colour, numbers are blue
    // and everything else red.
    QString attributedHtml() const;

    static QColor color(Strength strength);

    static bool contains(CharSet set, char32_t character);

    // The standard colours of the rendering and of the strength levels.
    static QColor red();
    static QColor orange();
    static QColor green();
    static QColor blue();
    // The symbols' shade in the rendering: lighter than `red()`, since the thinnest symbols (` | ~)
    // cover a pixel only in part and show paler than their colour.
    static QColor symbolRed();

    friend bool operator==(const Password&, const Password&) = default;

private:
    QString m_value;
};

// The raw value is the level; the text is its name on the strength label.
template <>
inline constexpr auto enumTable<Password::Strength> = makeEnumTable<Password::Strength, int>(u"Strength",
    {
        { Password::Strength::terrible, 0, u"Very Weak" },
        { Password::Strength::weak, 1, u"Weak" },
        { Password::Strength::fair, 2, u"Fair" },
        { Password::Strength::good, 3, u"Good" },
        { Password::Strength::strong, 4, u"Strong" },
    });

// The raw value is the one stored in the settings; the text is the separator's id in the picker.
template <>
inline constexpr auto enumTable<Password::Separator> = makeEnumTable<Password::Separator, int>(u"Separator",
    {
        { Password::Separator::hyphen, 0, u"Hyphen" },
        { Password::Separator::slash, 1, u"Slash" },
        { Password::Separator::period, 2, u"Period" },
        { Password::Separator::number, 3, u"Number" },
        { Password::Separator::symbol, 4, u"Symbol" },
    });

} // namespace quillmar
