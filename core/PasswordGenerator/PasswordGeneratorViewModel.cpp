#include "core/PasswordGenerator/PasswordGeneratorViewModel.h"

#include <algorithm>
#include <cmath>

#include "base/QMLogger.h"
#include "core/PasswordGenerator/PasswordGeneratorKeys.h"
#include "core/Crypto/PasswordWordList.h"
#include "core/Crypto/SecureRandom.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

// A count as the controls can set it: another writer of the suite may have stored anything, and an
// unbounded count would make the generator run without limit.
double storedCount(double stored, double fallback, int minimum, int maximum)
{
    if (!std::isfinite(stored)) {
        return fallback;
    }
    return std::clamp(stored, double(minimum), double(maximum));
}

} // namespace

namespace Keys = PasswordGeneratorKeys;

PasswordGeneratorViewModel::PasswordGeneratorViewModel(platform::SettingsStore& standardDefaults, QObject* parent)
    : QObject(parent)
    , m_settings(standardDefaults)
    , m_random(SecureRandom::shared())
    , m_usesSharedWords(true)
{
}

PasswordGeneratorViewModel::PasswordGeneratorViewModel(
    platform::SettingsStore& standardDefaults, RandomSource& random, QStringList words, QObject* parent)
    : QObject(parent)
    , m_settings(standardDefaults)
    , m_random(random)
    , m_words(std::move(words))
    , m_usesSharedWords(false)
{
}

QString PasswordGeneratorViewModel::rawValue(PasswordType type)
{
    return type == PasswordType::Memorable ? QStringLiteral("memorable") : QStringLiteral("random");
}

std::optional<PasswordGeneratorViewModel::PasswordType> PasswordGeneratorViewModel::passwordTypeFromRawValue(
    const QString& text)
{
    if (text == u"random") {
        return PasswordType::Random;
    }
    if (text == u"memorable") {
        return PasswordType::Memorable;
    }
    return std::nullopt;
}

double PasswordGeneratorViewModel::strengthProgress() const
{
    return std::min(m_password.entropy() / fullStrengthBits, 1.0);
}

PasswordGeneratorViewModel::PasswordType PasswordGeneratorViewModel::selectedType() const
{
    return passwordTypeFromRawValue(m_settings.value(Keys::passwordGeneratorType)).value_or(PasswordType::Random);
}

void PasswordGeneratorViewModel::setSelectedType(PasswordType type)
{
    m_settings.setValue(Keys::passwordGeneratorType, rawValue(type));
    Q_EMIT optionsChanged();
    regenerate();
}

double PasswordGeneratorViewModel::numCharacters() const
{
    return storedCount(m_settings.value(Keys::numCharacterForRandomPassword),
        Keys::numCharacterForRandomPassword.defaultValue, minimumCharacters, maximumCharacters);
}

void PasswordGeneratorViewModel::setNumCharacters(double count)
{
    if (count == numCharacters()) {
        return;
    }
    m_settings.setValue(Keys::numCharacterForRandomPassword, count);
    Q_EMIT optionsChanged();
    regenerate();
}

QString PasswordGeneratorViewModel::charactersText() const
{
    return QString::number(qint64(numCharacters())) + QStringLiteral(" Characters");
}

bool PasswordGeneratorViewModel::hasNumber() const
{
    return m_settings.value(Keys::hasNumberForRandomPassword);
}

void PasswordGeneratorViewModel::setHasNumber(bool on)
{
    if (on == hasNumber()) {
        return;
    }
    m_settings.setValue(Keys::hasNumberForRandomPassword, on);
    Q_EMIT optionsChanged();
    regenerate();
}

bool PasswordGeneratorViewModel::hasSymbol() const
{
    return m_settings.value(Keys::hasSymbolForRandomPassword);
}

void PasswordGeneratorViewModel::setHasSymbol(bool on)
{
    if (on == hasSymbol()) {
        return;
    }
    m_settings.setValue(Keys::hasSymbolForRandomPassword, on);
    Q_EMIT optionsChanged();
    regenerate();
}

double PasswordGeneratorViewModel::numWords() const
{
    return storedCount(m_settings.value(Keys::numWordsForMemorablePassword),
        Keys::numWordsForMemorablePassword.defaultValue, minimumWords, maximumWords);
}

void PasswordGeneratorViewModel::setNumWords(double count)
{
    if (count == numWords()) {
        return;
    }
    m_settings.setValue(Keys::numWordsForMemorablePassword, count);
    Q_EMIT optionsChanged();
    regenerate();
}

bool PasswordGeneratorViewModel::capitalized() const
{
    return m_settings.value(Keys::capitalizedForMemorablePassword);
}

void PasswordGeneratorViewModel::setCapitalized(bool on)
{
    if (on == capitalized()) {
        return;
    }
    m_settings.setValue(Keys::capitalizedForMemorablePassword, on);
    Q_EMIT optionsChanged();
    // The same words in the other case: a switch of case draws no new words.
    if (selectedType() == PasswordType::Memorable && !m_password.value().isEmpty()) {
        Password recased = m_password;
        recased.setValue(on ? capitalizeWords(m_password.value()) : m_password.value().toLower());
        setPassword(std::move(recased));
    }
}

QString PasswordGeneratorViewModel::capitalizeWords(const QString& text)
{
    QString result = text;
    bool startOfWord = true;
    for (QChar& character : result) {
        if (character.isLetter()) {
            character = startOfWord ? character.toUpper() : character.toLower();
            startOfWord = false;
        } else {
            // Digits and symbols join words too: the next letter starts a word.
            startOfWord = true;
        }
    }
    return result;
}

Password::Separator PasswordGeneratorViewModel::separator() const
{
    return enumFromRawValue<Password::Separator>(int(m_settings.value(Keys::separatorForMemorablePassword)))
        .value_or(Password::Separator::hyphen);
}

void PasswordGeneratorViewModel::setSeparator(Password::Separator separator)
{
    if (separator == this->separator()) {
        return;
    }
    m_settings.setValue(Keys::separatorForMemorablePassword, qint64(separator));
    Q_EMIT optionsChanged();
    regenerate();
}

void PasswordGeneratorViewModel::regenerate()
{
    try {
        if (selectedType() == PasswordType::Memorable) {
            const QStringList& words = m_usesSharedWords ? PasswordWordList::shared() : m_words;
            setPassword(Password::generateMemorable(int(numWords()), capitalized(), separator(), m_random, words));
            return;
        }
        // Letters always; digits and symbols as chosen.
        QList<Password::CharSet> sets { Password::CharSet::letters };
        if (hasNumber()) {
            sets.append(Password::CharSet::decimalDigits);
        }
        if (hasSymbol()) {
            sets.append(Password::CharSet::symbols);
        }
        setPassword(Password::generateRandom(int(numCharacters()), sets, m_random));
    } catch (const std::exception& error) {
        QMLogger::generic().error(u"Failed to generate a password: %{public}@", { LogArgument(error) });
    }
}

void PasswordGeneratorViewModel::use()
{
    Q_EMIT passwordGenerated(m_password.value());
    Q_EMIT dismissRequested();
}

void PasswordGeneratorViewModel::cancel()
{
    Q_EMIT dismissRequested();
}

void PasswordGeneratorViewModel::setPassword(Password password)
{
    m_password = std::move(password);
    Q_EMIT passwordChanged();
}

} // namespace quillmar
