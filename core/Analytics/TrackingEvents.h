#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace quillmar {

// The fixed vocabulary of usage events. Every enumeration has a raw text (the names the analytics
// service sees are built from it or from the case name, see AppTracker) and can be built back from
// that text; a text that matches no case gives no value.

enum class TrackingEventType { Request, Action, PageView };

enum class PageEvent {
    Splash,
    HomeTab,
    PasswordTab,
    LockTab,
    KeysTab,
    Login,
    Settings,
    AddAccount,
    LoginPassword,
    AddKey,
    AddLock,
    DownloadApp,
    EnterRecoveryCode,
    PairFobInstructions,
    PairingLock,
    ConfirmEmail,
    RegisterUser,
    ChooseKeyType,
    FobSearching,
    PairingWithFob,
    ConfirmRecoveryCode,
};

// General events: pairing progress.
enum class AppEvents { Pairing, StartedPairing, CancelledPairing, CompletedPairing };

enum class RequestEvent { Login, TryLogin };

enum class ActionEvent {
    LoginButtonTap,
    OnBoardingWithQuillMarGo,
    OnBoardingWithFob,
    OnBoardingWithOutFobAndQuillMarGo,
    UserLoggedOut,
    MigrationNeeded,
};

template <typename Event> QString rawValue(Event value);

// The case's name as written in code ("startedPairing"), which some event names use instead of the raw text.
template <typename Event> QString caseName(Event value);

template <typename Event> std::optional<Event> fromRawValue(QStringView text);

// Defined for the five enumerations above.
extern template QString rawValue<TrackingEventType>(TrackingEventType);
extern template QString caseName<TrackingEventType>(TrackingEventType);
extern template std::optional<TrackingEventType> fromRawValue<TrackingEventType>(QStringView);
extern template QString rawValue<PageEvent>(PageEvent);
extern template QString caseName<PageEvent>(PageEvent);
extern template std::optional<PageEvent> fromRawValue<PageEvent>(QStringView);
extern template QString rawValue<AppEvents>(AppEvents);
extern template QString caseName<AppEvents>(AppEvents);
extern template std::optional<AppEvents> fromRawValue<AppEvents>(QStringView);
extern template QString rawValue<RequestEvent>(RequestEvent);
extern template QString caseName<RequestEvent>(RequestEvent);
extern template std::optional<RequestEvent> fromRawValue<RequestEvent>(QStringView);
extern template QString rawValue<ActionEvent>(ActionEvent);
extern template QString caseName<ActionEvent>(ActionEvent);
extern template std::optional<ActionEvent> fromRawValue<ActionEvent>(QStringView);

} // namespace quillmar
