#include "core/Crypto/Password.h"

#include <cmath>

#include <zxcvbn.h>

#include "core/Crypto/PasswordGeneratorError.h"
#include "core/Crypto/PasswordWordList.h"
#include "core/Crypto/SecureRandom.h"
#include "core/DesignKit/ColorName.h"
#include "core/Foundation/Graphemes.h"

namespace quillmar {

namespace {

constexpr char32_t firstPrintable = 33;
constexpr std::uint32_t printableCount = 94;
constexpr QStringView digitSeparators = u"0123456789";
constexpr QStringView symbolSeparators = u"!@#$%^&*()-_=+[]{}|;:,<.>/?";

QChar draw(QStringView characters, RandomSource& random)
{
    return characters[random.uniform(std::uint32_t(characters.size()))];
}

QString capitalized(const QString& word)
{
    if (word.isEmpty()) {
        return word;
    }
    return word.left(1).toUpper() + word.mid(1).toLower();
}

} // namespace

bool Password::contains(CharSet set, char32_t character)
{
    const QChar::Category category = QChar::category(character);
    const bool letterOrMark = QChar::isLetter(character) || QChar::isMark(character);
    switch (set) {
    case CharSet::alphanumerics:
        return letterOrMark || QChar::isNumber(character);
    case CharSet::decimalDigits:
        return category == QChar::Number_DecimalDigit;
    case CharSet::letters:
        return letterOrMark;
    case CharSet::lowercaseLetters:
        return category == QChar::Letter_Lowercase;
    case CharSet::uppercaseLetters:
        return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
    case CharSet::symbols:
        return QChar::isSymbol(character);
    }
    Q_UNREACHABLE();
    return false;
}

Password Password::generateRandom(int length, const QList<CharSet>& characterSets)
{
    return generateRandom(length, characterSets, SecureRandom::shared());
}

Password Password::generateRandom(int length, const QList<CharSet>& characterSets, RandomSource& random)
{
    if (length <= 0) {
        return Password();
    }
    if (characterSets.isEmpty()) {
        throw PasswordGeneratorError(PasswordGeneratorErrorCode::NoCharacterSet);
    }
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        const char32_t candidate = firstPrintable + random.uniform(printableCount);
        for (const CharSet set : characterSets) {
            if (contains(set, candidate)) {
                text.append(QChar(candidate));
                break;
            }
        }
    }
    return Password(text);
}

Password Password::generateMemorable(int numWords, bool capitalized, Separator separator)
{
    return generateMemorable(numWords, capitalized, separator, SecureRandom::shared(), PasswordWordList::shared());
}

Password Password::generateMemorable(
    int numWords, bool capitalize, Separator separator, RandomSource& random, const QStringList& words)
{
    if (numWords <= 0) {
        return Password();
    }
    if (words.isEmpty()) {
        throw PasswordGeneratorError(PasswordGeneratorErrorCode::NoWordList);
    }
    QStringList chosen;
    for (int i = 0; i < numWords; ++i) {
        const QString& word = words[random.uniform(std::uint32_t(words.size()))];
        chosen.append(capitalize ? capitalized(word) : word);
    }
    switch (separator) {
    case Separator::hyphen:
        return Password(chosen.join(u'-'));
    case Separator::slash:
        return Password(chosen.join(u'/'));
    case Separator::period:
        return Password(chosen.join(u'.'));
    case Separator::number:
    case Separator::symbol: {
        const QStringView pool = separator == Separator::number ? digitSeparators : symbolSeparators;
        QString text;
        for (const QString& word : chosen) {
            text += word;
            text += draw(pool, random);
        }
        text.chop(1);
        return Password(text);
    }
    }
    Q_UNREACHABLE();
    return Password();
}

double Password::entropy() const
{
    return ZxcvbnMatch(m_value.toUtf8().constData(), nullptr, nullptr);
}

Password::Strength Password::strength() const
{
    return strength(entropy());
}

Password::Strength Password::strength(double entropyBits)
{
    // The bounds are guess counts (10^3, 10^6, 10^8, 10^10, compared strictly); comparing their
    // logarithms keeps exactly 1000 guesses on the upper side despite rounding.
    if (entropyBits < std::log2(1e3)) {
        return Strength::terrible;
    }
    if (entropyBits < std::log2(1e6)) {
        return Strength::weak;
    }
    if (entropyBits < std::log2(1e8)) {
        return Strength::fair;
    }
    if (entropyBits < std::log2(1e10)) {
        return Strength::good;
    }
    return Strength::strong;
}

QList<Password::ColoredRun> Password::attributedString() const
{
    QList<ColoredRun> runs;
    for (const QString& character : Graphemes::of(m_value)) {
        const char32_t first = character.toUcs4().value(0);
        const CharacterKind kind = QChar::isLetter(first) ? CharacterKind::Letter
            : QChar::isNumber(first)                      ? CharacterKind::Number
                                                          : CharacterKind::Other;
        runs.append({ character, kind });
    }
    return runs;
}

QString Password::attributedHtml() const
{
    QString html;
    for (const ColoredRun& run : attributedString()) {
        const QString text = run.text.toHtmlEscaped();
        switch (run.kind) {
        case CharacterKind::Letter:
            html += text;
            break;
        case CharacterKind::Number:
            html += QStringLiteral("<span style=\"color:%1\">").arg(blue().name()) + text + QStringLiteral("</span>");
            break;
        case CharacterKind::Other:
            html += QStringLiteral("<span style=\"color:%1\">").arg(symbolRed().name()) + text
                + QStringLiteral("</span>");
            break;
        }
    }
    return html;
}

QColor Password::color(Strength strength)
{
    switch (strength) {
    case Strength::terrible:
    case Strength::weak:
        return red();
    case Strength::fair:
        return orange();
    case Strength::good:
    case Strength::strong:
        return green();
    }
    Q_UNREACHABLE();
    return {};
}

// The screens are dark: these are the kit's text shades of the standard colours, which read at
// 4.5:1 or more on the windows' and fields' backgrounds (the strength label, the coloured preview).
QColor Password::red()
{
    return colorOf(ColorName::red);
}

QColor Password::orange()
{
    return colorOf(ColorName::orange);
}

QColor Password::green()
{
    return colorOf(ColorName::green);
}

QColor Password::symbolRed()
{
    // 8.4:1 in a field: the thinnest symbol (`) of the fixed-pitch font reaches only about 70 % of its
    // colour at its strongest pixel, which still reads at 4.5:1.
    return QColor(0xff, 0xb4, 0xaf);
}

QColor Password::blue()
{
    // Lighter than the kit's brand blue, which reads at only 4.2:1 in a field.
    return QColor(0x5e, 0xa2, 0xff);
}

} // namespace quillmar
