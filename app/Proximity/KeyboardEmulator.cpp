#include "app/Proximity/KeyboardEmulator.h"

#include <qcoro/qcorofuture.h>

#include "base/QMLogger.h"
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

QCoro::Task<KeyboardEmulator::Outcome> KeyboardEmulator::type(QString text, FocusRule mayType)
{
    using Modifier = platform::KeySynthesizer::Modifier;
    QList<platform::DesktopAutomation::Stroke> strokes;
    for (const QChar character : std::as_const(text)) {
        const QString lower = QString(character).toLower();
        const auto entry = keyCodes().constFind(lower);
        // The table's multi-letter names never match one character.
        if (lower.size() != 1 || entry == keyCodes().cend()) {
            auto typing = typeThroughLayout(text, std::move(mayType));
            co_return co_await typing;
        }
        const bool shift = lower != QString(character) || entry->isShiftDown;
        strokes.append({ 0, entry->keysym, shift ? Modifier::shift : Modifier::none });
    }
    auto typing = run(std::move(strokes), std::move(mayType));
    co_return co_await typing;
}

QCoro::Task<KeyboardEmulator::Outcome> KeyboardEmulator::typeThroughLayout(QString text, FocusRule mayType)
{
    QList<platform::DesktopAutomation::Stroke> strokes;
    for (const char32_t character : text.toUcs4()) {
        strokes.append({ character, 0, platform::KeySynthesizer::Modifier::none });
    }
    auto typing = run(std::move(strokes), std::move(mayType));
    co_return co_await typing;
}

QCoro::Task<KeyboardEmulator::Outcome> KeyboardEmulator::press(
    QString name, KeyCode code, bool shift, FocusRule mayType)
{
    using Modifier = platform::KeySynthesizer::Modifier;
    QList<platform::DesktopAutomation::Stroke> strokes;
    if (name == u"delete-all") {
        strokes = { { 0, KeysymEnd, Modifier::none }, { 0, KeysymHome, Modifier::shift },
            { 0, KeysymBackSpace, Modifier::none } };
    } else {
        strokes = { { 0, code.keysym, (shift || code.isShiftDown) ? Modifier::shift : Modifier::none } };
    }
    auto typing = run(std::move(strokes), std::move(mayType));
    co_return co_await typing;
}

QCoro::Task<KeyboardEmulator::Outcome> KeyboardEmulator::run(
    QList<platform::DesktopAutomation::Stroke> strokes, FocusRule mayType)
{
    using Result = platform::DesktopAutomation::TypingResult;
    QFuture<Result> typing = m_desktop->type(std::move(strokes), std::move(mayType));
    switch (co_await typing) {
    case Result::typed:
        co_return Outcome::typed;
    case Result::stopped:
        co_return Outcome::focusLost;
    case Result::unavailable:
        QMLogger::websocket().error(u"No event source");
        break;
    case Result::failed:
        QMLogger::websocket().error(u"Failed to create keyboard event.");
        break;
    }
    co_return Outcome::failed;
}

} // namespace quillmar
