#include "app/Proximity/KeyboardEmulator.h"

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/InputAccess.h"
#include "platform/Keyboard/KeyboardLayout.h"

namespace quillmar {

namespace {

// X keysyms of the keys the table and "delete-all" use.
constexpr quint32 KeysymReturn = 0xff0d;
constexpr quint32 KeysymBackSpace = 0xff08;
constexpr quint32 KeysymHome = 0xff50;
constexpr quint32 KeysymEnd = 0xff57;

QHash<QString, KeyboardEmulator::KeyCode> makeKeyCodes()
{
    QHash<QString, KeyboardEmulator::KeyCode> table;
    // Letters, digits and the unshifted symbols are their own keysyms (Latin-1).
    for (char c = 'a'; c <= 'z'; ++c) {
        table.insert(QString(QLatin1Char(c)), { quint32(c), false });
    }
    for (char c = '0'; c <= '9'; ++c) {
        table.insert(QString(QLatin1Char(c)), { quint32(c), false });
    }
    for (const char c : { '=', '-', ']', '[', '\'', ';', '\\', ',', '/', '.' }) {
        table.insert(QString(QLatin1Char(c)), { quint32(c), false });
    }
    // The shifted symbols press the key that carries them on a U.S. keyboard.
    const std::pair<char, char> shifted[]
        = { { '!', '1' }, { '@', '2' }, { '#', '3' }, { '$', '4' }, { '%', '5' }, { '^', '6' }, { '&', '7' },
              { '*', '8' }, { '(', '9' }, { ')', '0' }, { '_', '-' }, { '+', '=' }, { '}', ']' }, { '{', '[' },
              { '"', '\'' }, { ':', ';' }, { '|', '\\' }, { '<', ',' }, { '?', '/' }, { '>', '.' }, { '~', '`' } };
    for (const auto& [character, key] : shifted) {
        table.insert(QString(QLatin1Char(character)), { quint32(key), true });
    }
    table.insert(QStringLiteral("enter"), { KeysymReturn, false });
    table.insert(QStringLiteral(" "), { quint32(' '), false });
    table.insert(QStringLiteral("delete"), { KeysymBackSpace, false });
    table.insert(QStringLiteral("delete-all"), { KeysymEnd, false });
    return table;
}

} // namespace

KeyboardEmulator::KeyboardEmulator(std::shared_ptr<platform::KeySynthesizer> synthesizer,
    std::shared_ptr<platform::KeyboardLayout> layout, std::shared_ptr<platform::InputAccess> access,
    std::shared_ptr<platform::DesktopAutomation> desktop, QObject* parent)
    : QObject(parent)
    , m_synthesizer(std::move(synthesizer))
    , m_layout(std::move(layout))
    , m_access(std::move(access))
    , m_desktop(std::move(desktop))
{
    connect(m_layout.get(), &platform::KeyboardLayout::changed, this, [this] { m_isUSKeyboard.reset(); });
}

KeyboardEmulator::~KeyboardEmulator() = default;

const QHash<QString, KeyboardEmulator::KeyCode>& KeyboardEmulator::keyCodes()
{
    static const QHash<QString, KeyCode> table = makeKeyCodes();
    return table;
}

bool KeyboardEmulator::checkAccessibilityPermission() const
{
    return m_access->postGranted();
}

bool KeyboardEmulator::isUSKeyboard()
{
    if (!m_isUSKeyboard) {
        m_isUSKeyboard = m_layout->isUS();
    }
    return *m_isUSKeyboard;
}

KeyboardEmulator::Outcome KeyboardEmulator::type(const QString& text, const std::function<bool()>& stillFocused)
{
    struct Step {
        KeyCode code;
        bool shift;
    };
    QList<Step> steps;
    bool everyKeyKnown = true;
    for (const QChar character : text) {
        const QString lower = QString(character).toLower();
        const auto entry = keyCodes().constFind(lower);
        // The table's multi-letter names never match one character.
        if (lower.size() != 1 || entry == keyCodes().cend()) {
            everyKeyKnown = false;
            break;
        }
        steps.append({ *entry, lower != QString(character) });
    }
    if (!everyKeyKnown) {
        return typeThroughLayout(text, stillFocused);
    }
    for (const Step& step : std::as_const(steps)) {
        if (!stillFocused()) {
            return Outcome::focusLost;
        }
        const bool shift = step.shift || step.code.isShiftDown;
        if (!m_synthesizer->press(step.code.keysym,
                shift ? platform::KeySynthesizer::Modifier::shift : platform::KeySynthesizer::Modifier::none)) {
            return Outcome::failed;
        }
    }
    return Outcome::typed;
}

KeyboardEmulator::Outcome KeyboardEmulator::typeThroughLayout(
    const QString& text, const std::function<bool()>& stillFocused)
{
    using Result = platform::DesktopAutomation::TypingResult;
    switch (m_desktop->typeText(text, stillFocused)) {
    case Result::typed:
        return Outcome::typed;
    case Result::stopped:
        return Outcome::focusLost;
    case Result::failed:
        break;
    }
    return Outcome::failed;
}

KeyboardEmulator::Outcome KeyboardEmulator::press(
    const QString& name, KeyCode code, bool shift, const std::function<bool()>& stillFocused)
{
    using Modifier = platform::KeySynthesizer::Modifier;
    QList<std::pair<quint32, Modifier>> presses;
    if (name == u"delete-all") {
        presses
            = { { KeysymEnd, Modifier::none }, { KeysymHome, Modifier::shift }, { KeysymBackSpace, Modifier::none } };
    } else {
        presses = { { code.keysym, (shift || code.isShiftDown) ? Modifier::shift : Modifier::none } };
    }
    for (const auto& [keysym, modifier] : std::as_const(presses)) {
        if (!stillFocused()) {
            return Outcome::focusLost;
        }
        if (!m_synthesizer->press(keysym, modifier)) {
            return Outcome::failed;
        }
    }
    return Outcome::typed;
}

} // namespace quillmar
