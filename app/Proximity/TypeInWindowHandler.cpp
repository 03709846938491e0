#include "app/Proximity/TypeInWindowHandler.h"

#include <unistd.h>

#include <chrono>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyRequestFields.h"
#include "app/LegacyBridge/LegacyWebSocketHandler.h"
#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "app/Proximity/KeyboardEmulator.h"
#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

using namespace std::chrono_literals;

constexpr auto FocusWait = 500ms;
constexpr auto FocusPoll = 50ms;

std::optional<QString> optionalText(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return BridgeCredentialRecords::textField(body, key);
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

LegacyMessages statusReply(WebSocketErrorCode code)
{
    return { LegacyWebSocketResponse::status(WebSocketError(code)) };
}

// Typed: success; the focus moved to another program midway: refused as if it had been there from
// the start; a character no key could type, or the session failed to take a key: the generic error,
// never success.
LegacyMessages outcomeReply(KeyboardEmulator::Outcome outcome)
{
    switch (outcome) {
    case KeyboardEmulator::Outcome::typed:
        return statusReply(WebSocketErrorCode::success);
    case KeyboardEmulator::Outcome::focusLost:
        return statusReply(WebSocketErrorCode::keyboardEmulationDenied);
    case KeyboardEmulator::Outcome::failed:
        break;
    }
    throw WebSocketError(WebSocketErrorCode::error);
}

} // namespace

TypeInWindowHandler::TypeInWindowHandler(std::shared_ptr<KeyboardEmulator> emulator, QString browser,
    platform::ExecutableIdentity peerProgram, std::shared_ptr<platform::SettingsStore> standardSettings, Clock& clock)
    : m_emulator(std::move(emulator))
    , m_browser(std::move(browser))
    , m_peerProgram(std::move(peerProgram))
    , m_settings(std::move(standardSettings))
    , m_clock(clock)
{
}

KeyboardEmulator::FocusRule TypeInWindowHandler::peerRule() const
{
    return [uid = ::getuid(), peer = m_peerProgram](const platform::DesktopAutomation::FocusOwner& owner) {
        return owner.uid == uid && owner.program.sameFile(peer);
    };
}

bool TypeInWindowHandler::peerHasFocus() const
{
    const std::optional<platform::DesktopAutomation::FocusOwner> owner = m_emulator->desktop().focusOwner();
    return owner && peerRule()(*owner);
}

QCoro::Task<bool> TypeInWindowHandler::focusPeer(bool triggerFocus)
{
    if (peerHasFocus()) {
        co_return true;
    }
    if (!triggerFocus || !m_emulator->desktop().activateWindowOf(m_peerProgram, ::getuid())) {
        co_return false;
    }
    for (auto waited = 0ms; waited < FocusWait; waited += FocusPoll) {
        if (peerHasFocus()) {
            co_return true;
        }
        auto pause = m_clock.sleep(FocusPoll);
        co_await pause;
    }
    co_return peerHasFocus();
}

QCoro::Task<LegacyMessages> TypeInWindowHandler::handle(QByteArray data)
{
    if (m_settings && m_settings->value(SettingsKeys::disableKeyboardEmulate)) {
        throw WebSocketError(WebSocketErrorCode::error);
    }
    const QJsonObject body = LegacyRequestFields::dataObject(data);
    const std::optional<QString> text = optionalText(body, QStringLiteral("text"));
    const std::optional<QString> key = optionalText(body, QStringLiteral("key"));
    const QJsonValue trigger = body.value(QStringLiteral("triggerFocus"));
    if (!trigger.isUndefined() && !trigger.isNull() && !trigger.isBool()) {
        throw DecodingError::typeMismatch(
            { QStringLiteral("triggerFocus") }, QStringLiteral("Expected to decode Bool."));
    }
    const bool triggerFocus = trigger.toBool(false);

    if (!m_emulator->checkAccessibilityPermission()) {
        co_return statusReply(WebSocketErrorCode::keyboardEmulationDenied);
    }
    if (text) {
        // A tab or line feed would move the focus or submit the form midway: refuse the whole text.
        if (hasControlCharacter(*text)) {
            QMLogger::websocket().error(u"Type in window: a text with a control character was refused");
            throw WebSocketError(WebSocketErrorCode::invalidRequest);
        }
        if (text->isEmpty()) {
            co_return statusReply(WebSocketErrorCode::success);
        }
        auto focusing = focusPeer(triggerFocus);
        if (!co_await focusing) {
            co_return statusReply(WebSocketErrorCode::keyboardEmulationDenied);
        }
        QMLogger::websocket().info(u"Type in window: typing a text for %{public}s", { m_browser });
        // The key table holds U.S. key positions: on any other layout they make other characters.
        auto typing = m_emulator->isUSKeyboard() ? m_emulator->type(*text, peerRule())
                                                 : m_emulator->typeThroughLayout(*text, peerRule());
        const KeyboardEmulator::Outcome outcome = co_await typing;
        if (outcome == KeyboardEmulator::Outcome::failed) {
            QMLogger::websocket().error(u"Type in window: the layout cannot type the text as it is");
        }
        co_return outcomeReply(outcome);
    }
    if (key) {
        auto pressing = pressKey(*key, triggerFocus);
        co_return co_await pressing;
    }
    throw LegacyWebSocketHandler::Error(LegacyWebSocketHandler::ErrorCode::invalidMessage);
}

QCoro::Task<LegacyMessages> TypeInWindowHandler::pressKey(QString key, bool triggerFocus)
{
    const bool us = m_emulator->isUSKeyboard();
    const QString lower = key.toLower();
    const auto entry = KeyboardEmulator::keyCodes().constFind(lower);
    const bool known = us
        ? entry != KeyboardEmulator::keyCodes().cend()
        : std::find(std::begin(OtherLayoutKeys), std::end(OtherLayoutKeys), key) != std::end(OtherLayoutKeys);
    if (!known) {
        QMLogger::websocket().error(u"Unknown key command: %s", { key });
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    auto focusing = focusPeer(triggerFocus);
    if (!co_await focusing) {
        co_return statusReply(WebSocketErrorCode::keyboardEmulationDenied);
    }
    QMLogger::websocket().info(u"Type in window: pressing a key for %{public}s", { m_browser });
    // The named keys are the same keys on every layout; "delete-all" is one sequence everywhere.
    const QString name = us ? lower : key;
    const KeyboardEmulator::KeyCode code = KeyboardEmulator::keyCodes().value(name);
    auto pressing = m_emulator->press(name, code, us && lower != key, peerRule());
    const KeyboardEmulator::Outcome outcome = co_await pressing;
    if (!us && outcome == KeyboardEmulator::Outcome::typed) {
        auto settle = m_clock.sleep(215ms);
        co_await settle;
    }
    co_return outcomeReply(outcome);
}

} // namespace quillmar
