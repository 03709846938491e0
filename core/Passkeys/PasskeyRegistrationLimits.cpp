#include "core/Passkeys/PasskeyRegistrationLimits.h"

#include <algorithm>

#include <QUrl>

#include "core/Foundation/URLUtil.h"

namespace quillmar {

namespace {

// The longest label of a domain name, in its ACE form.
constexpr qsizetype MaxLabelLength = 63;

// Counted in characters, so a name written outside the Basic Multilingual Plane gets as many as one
// written inside it; a character takes at most two code units.
bool hasAtMostCharacters(const QString& text, qsizetype limit)
{
    if (text.size() <= limit) {
        return true;
    }
    if (text.size() > 2 * limit) {
        return false;
    }
    const qsizetype lowSurrogates
        = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
    return text.size() - lowSurrogates <= limit;
}

// Whether a zero-width joiner or non-joiner at `at` of a decoded label stands where international
// names allow it: after a virama, or (the non-joiner) between letters that join across it. Elsewhere
// it makes a name that looks like another one, and browsers refuse it.
bool joinerInContext(const QList<uint>& label, qsizetype at)
{
    if (at > 0 && QChar::combiningClass(label[at - 1]) == 9) {
        return true;
    }
    if (label[at] != 0x200C) {
        return false;
    }
    const auto joinsFrom
        = [](QChar::JoiningType type) { return type == QChar::Joining_Left || type == QChar::Joining_Dual; };
    const auto joinsTo
        = [](QChar::JoiningType type) { return type == QChar::Joining_Right || type == QChar::Joining_Dual; };
    qsizetype before = at - 1;
    while (before >= 0 && QChar::joiningType(label[before]) == QChar::Joining_Transparent) {
        --before;
    }
    qsizetype after = at + 1;
    while (after < label.size() && QChar::joiningType(label[after]) == QChar::Joining_Transparent) {
        ++after;
    }
    return before >= 0 && after < label.size() && joinsFrom(QChar::joiningType(label[before]))
        && joinsTo(QChar::joiningType(label[after]));
}

// An encoded label ("xn--...") that decodes, encodes back to itself, and holds joiners only where
// they may stand. The encoder takes any text, so "xn--zz" or a hidden joiner would pass it alone.
bool isValidEncodedLabel(const QByteArray& label)
{
    const QString decoded = QUrl::fromAce(label, QUrl::IgnoreIDNWhitelist);
    if (decoded.startsWith(u"xn--", Qt::CaseInsensitive) || QUrl::toAce(decoded) != label) {
        return false;
    }
    const QList<uint> characters = decoded.toUcs4();
    for (qsizetype at = 0; at < characters.size(); ++at) {
        if ((characters[at] == 0x200C || characters[at] == 0x200D) && !joinerInContext(characters, at)) {
            return false;
        }
    }
    return true;
}

// A last label of digits, or of "0x" and hex digits, makes the name an IPv4 address to a browser,
// or an invalid one.
bool endsInANumber(const QByteArray& ace)
{
    const QByteArray last = ace.mid(ace.lastIndexOf('.') + 1);
    const auto allOf = [](QByteArrayView text, auto isDigit) { return std::all_of(text.begin(), text.end(), isDigit); };
    const auto decimal = [](char c) { return c >= '0' && c <= '9'; };
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    if (last.startsWith("0x") || last.startsWith("0X")) {
        return allOf(QByteArrayView(last).sliced(2), hex);
    }
    return !last.isEmpty() && allOf(last, decimal);
}

// A host name in its ACE form: labels of 1 to 63 letters, digits and hyphens joined by dots, each
// encoded one valid, and no IP address. Checked before the suffix lookup, which reads a padded or
// malformed name (" com", ".") as no listed suffix: such a text would be stored as a relying party
// that no site is.
bool isHostName(const QByteArray& ace)
{
    if (ace.isEmpty() || ace.size() > PasskeyRegistrationLimits::MaxRpIdLength || endsInANumber(ace)) {
        return false;
    }
    for (const QByteArray& label : ace.split('.')) {
        if (label.isEmpty() || label.size() > MaxLabelLength) {
            return false;
        }
        for (const char c : label) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) {
                return false;
            }
        }
        if (label.startsWith("xn--") && !isValidEncodedLabel(label)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QString> PasskeyRegistrationLimits::acceptableRpId(const QString& rpId)
{
    // The length first: the name checks never see an unbounded text.
    if (rpId.isEmpty() || !hasAtMostCharacters(rpId, MaxRpIdLength)) {
        return std::nullopt;
    }
    // Mapped as a browser maps it (full-width letters, ideographic full stops, capitals) before any
    // check, so that what is checked is what is stored and hashed.
    const QByteArray ace = QUrl::toAce(rpId);
    if (!isHostName(ace)) {
        return std::nullopt;
    }
    QString name = QString::fromLatin1(ace).toLower();
    if (URLUtil::isPublicSuffix(name)) {
        return std::nullopt;
    }
    return name;
}

QString PasskeyRegistrationLimits::storedRpId(const QString& rpId)
{
    return acceptableRpId(rpId).value_or(rpId);
}

bool PasskeyRegistrationLimits::isAcceptableUserHandle(const QByteArray& userHandle)
{
    return !userHandle.isEmpty() && userHandle.size() <= MaxUserHandleLength;
}

bool PasskeyRegistrationLimits::isAcceptableName(const QString& name)
{
    return hasAtMostCharacters(name, MaxNameLength);
}

} // namespace quillmar
