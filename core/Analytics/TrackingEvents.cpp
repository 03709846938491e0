#include "core/Analytics/TrackingEvents.h"

#include <array>

namespace quillmar {

namespace {

template <typename Event> struct EventText {
    Event value;
    QStringView caseName;
    QStringView rawValue;
};

constexpr std::array<EventText<TrackingEventType>, 3> TrackingEventTypeTexts { {
    { TrackingEventType::Request, u"request", u"request" },
    { TrackingEventType::Action, u"action", u"action" },
    { TrackingEventType::PageView, u"pageView", u"pageView" },
} };

constexpr std::array<EventText<PageEvent>, 21> PageEventTexts { {
    { PageEvent::Splash, u"splash", u"splash" },
    { PageEvent::HomeTab, u"homeTab", u"homeTab" },
    { PageEvent::PasswordTab, u"passwordTab", u"passwordTab" },
    { PageEvent::LockTab, u"lockTab", u"lockTab" },
    { PageEvent::KeysTab, u"keysTab", u"keysTab" },
    { PageEvent::Login, u"login", u"login" },
    { PageEvent::Settings, u"settings", u"settings" },
    { PageEvent::AddAccount, u"addAccount", u"addAccount" },
    { PageEvent::LoginPassword, u"loginPassword", u"loginPassword" },
    { PageEvent::AddKey, u"addKey", u"addKey" },
    { PageEvent::AddLock, u"addLock", u"addLock" },
    { PageEvent::DownloadApp, u"downloadApp", u"downloadApp" },
    { PageEvent::EnterRecoveryCode, u"enterRecoveryCode", u"enterRecoveryCode" },
    { PageEvent::PairFobInstructions, u"pairFobInstructions", u"pairFobInstructions" },
    { PageEvent::PairingLock, u"pairingLock", u"pairingLock" },
    { PageEvent::ConfirmEmail, u"confirmEmail", u"confirmEmail" },
    { PageEvent::RegisterUser, u"registerUser", u"registerUser" },
    { PageEvent::ChooseKeyType, u"chooseKeyType", u"chooseKeyType" },
    { PageEvent::FobSearching, u"fobSearching", u"fobSearching" },
    { PageEvent::PairingWithFob, u"pairingWithFob", u"pairingWithFob" },
    { PageEvent::ConfirmRecoveryCode, u"confirmRecoveryCode", u"confirmRecoveryCode" },
} };

constexpr std::array<EventText<AppEvents>, 4> AppEventsTexts { {
    { AppEvents::Pairing, u"pairing", u"PAIRING" },
    { AppEvents::StartedPairing, u"startedPairing", u"STARTEDPAIRING" },
    { AppEvents::CancelledPairing, u"cancelledPairing", u"CANCELLEDPAIRING" },
    { AppEvents::CompletedPairing, u"completedPairing", u"COMPLETEDPAIRING" },
} };

constexpr std::array<EventText<RequestEvent>, 2> RequestEventTexts { {
    { RequestEvent::Login, u"login", u"LOGINREQUEST" },
    { RequestEvent::TryLogin, u"tryLogin", u"TRYLOGINREQUEST" },
} };

constexpr std::array<EventText<ActionEvent>, 6> ActionEventTexts { {
    { ActionEvent::LoginButtonTap, u"loginButtonTap", u"LOGINBUTTONTAP" },
    { ActionEvent::OnBoardingWithQuillMarGo, u"onBoardingWithQuillMarGo", u"ONBOARDINGWITHQUILLMARGO" },
    { ActionEvent::OnBoardingWithFob, u"onBoardingWithFob", u"ONBOARDINGWITHFOB" },
    { ActionEvent::OnBoardingWithOutFobAndQuillMarGo, u"onBoardingWithOutFobAndQuillMarGo",
        u"ONBOARDINGWITHOUTFOBANDQUILLMARGO" },
    { ActionEvent::UserLoggedOut, u"userLoggedOut", u"USERLOGGEDOUT" },
    { ActionEvent::MigrationNeeded, u"migrationNeeded", u"MIGRATIONNEEDED" },
} };

constexpr const auto& table(TrackingEventType)
{
    return TrackingEventTypeTexts;
}
constexpr const auto& table(PageEvent)
{
    return PageEventTexts;
}
constexpr const auto& table(AppEvents)
{
    return AppEventsTexts;
}
constexpr const auto& table(RequestEvent)
{
    return RequestEventTexts;
}
constexpr const auto& table(ActionEvent)
{
    return ActionEventTexts;
}

template <typename Event> const EventText<Event>& textOf(Event value)
{
    const auto& texts = table(value);
    for (const auto& entry : texts) {
        if (entry.value == value) {
            return entry;
        }
    }
    return texts.front(); // unreachable for a valid enumerator
}

} // namespace

template <typename Event> QString rawValue(Event value)
{
    return textOf(value).rawValue.toString();
}

template <typename Event> QString caseName(Event value)
{
    return textOf(value).caseName.toString();
}

template <typename Event> std::optional<Event> fromRawValue(QStringView text)
{
    for (const auto& entry : table(Event {})) {
        if (entry.rawValue == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

template QString rawValue<TrackingEventType>(TrackingEventType);
template QString caseName<TrackingEventType>(TrackingEventType);
template std::optional<TrackingEventType> fromRawValue<TrackingEventType>(QStringView);
template QString rawValue<PageEvent>(PageEvent);
template QString caseName<PageEvent>(PageEvent);
template std::optional<PageEvent> fromRawValue<PageEvent>(QStringView);
template QString rawValue<AppEvents>(AppEvents);
template QString caseName<AppEvents>(AppEvents);
template std::optional<AppEvents> fromRawValue<AppEvents>(QStringView);
template QString rawValue<RequestEvent>(RequestEvent);
template QString caseName<RequestEvent>(RequestEvent);
template std::optional<RequestEvent> fromRawValue<RequestEvent>(QStringView);
template QString rawValue<ActionEvent>(ActionEvent);
template QString caseName<ActionEvent>(ActionEvent);
template std::optional<ActionEvent> fromRawValue<ActionEvent>(QStringView);

} // namespace quillmar
