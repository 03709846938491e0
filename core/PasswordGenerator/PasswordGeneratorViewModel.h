#pragma once

#include <QObject>
#include <QStringList>

#include "core/Crypto/Password.h"

namespace quillmar {

class RandomSource;
namespace platform {
class SettingsStore;
}

// The state behind the password generator: the current proposal and the options of both kinds,
// which persist in the standard settings suite. Every change of an option or of the kind, and
// every regeneration, draws a new proposal. Main thread only.
class PasswordGeneratorViewModel : public QObject {
    Q_OBJECT

public:
    enum class PasswordType { Random, Memorable };

    static constexpr int minimumCharacters = 8;
    static constexpr int maximumCharacters = 64;
    static constexpr int minimumWords = 3;
    static constexpr int maximumWords = 10;
    // A proposal of this many bits or more fills the strength bar.
    static constexpr double fullStrengthBits = 48;

    // `standardDefaults` is the standard settings suite; `random` and `words` default to the secure
    // generator and the bundled word list.
    explicit PasswordGeneratorViewModel(platform::SettingsStore& standardDefaults, QObject* parent = nullptr);
    PasswordGeneratorViewModel(
        platform::SettingsStore& standardDefaults, RandomSource& random, QStringList words, QObject* parent = nullptr);

    const Password& password() const { return m_password; }
    // min(entropy / 48, 1).
    double strengthProgress() const;

    PasswordType selectedType() const;
    void setSelectedType(PasswordType type);

    // Random kind.
    double numCharacters() const;
    void setNumCharacters(double count);
    // "15 Characters".
    QString charactersText() const;
    bool hasNumber() const;
    void setHasNumber(bool on);
    bool hasSymbol() const;
    void setHasSymbol(bool on);

    // Memorable kind.
    double numWords() const;
    void setNumWords(double count);
    bool capitalized() const;
    // Re-cases the current memorable proposal rather than drawing a new one.
    void setCapitalized(bool on);
    Password::Separator separator() const;
    void setSeparator(Password::Separator separator);

    // Draws a new proposal of the selected kind with the current options.
    void regenerate();
    // Hands the proposal to the presenter, then asks to close.
    void use();
    // Asks to close without a password.
    void cancel();

    static QString rawValue(PasswordType type);
    // Each run of letters with its first letter in upper case and the rest in lower case.
    static QString capitalizeWords(const QString& text);
    static std::optional<PasswordType> passwordTypeFromRawValue(const QString& text);

Q_SIGNALS:
    void passwordChanged();
    void optionsChanged();
    void passwordGenerated(const QString& password);
    void dismissRequested();

private:
    void setPassword(Password password);

    platform::SettingsStore& m_settings;
    RandomSource& m_random;
    QStringList m_words;
    bool m_usesSharedWords;
    Password m_password;
};

} // namespace quillmar
