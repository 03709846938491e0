#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The fixed vocabulary of usage events. Every enumeration has a raw text (the names the analytics
// service sees are built from it or from the case name, see AppTracker) and can be built back from
// that text; a text that matches no case gives no value. The text of each case is its name as
// written in code ("startedPairing"), which some event names use instead of the raw text.

enum class TrackingEventType { request, action, pageView };

template <>
inline constexpr auto enumTable<TrackingEventType> = makeEnumTable<TrackingEventType, QStringView>(u"TrackingEventType",
    {
        { TrackingEventType::request, u"request", u"request" },
        { TrackingEventType::action, u"action", u"action" },
        { TrackingEventType::pageView, u"pageView", u"pageView" },
    });

enum class PageEvent {
    splash,
    homeTab,
    passwordTab,
    lockTab,
    keysTab,
    login,
    settings,
    addAccount,
    loginPassword,
    addKey,
    addLock,
    downloadApp,
    enterRecoveryCode,
    pairFobInstructions,
    pairingLock,
    confirmEmail,
    registerUser,
    chooseKeyType,
    fobSearching,
    pairingWithFob,
    confirmRecoveryCode,

};

template <>
inline constexpr auto enumTable<PageEvent> = makeEnumTable<PageEvent, QStringView>(u"PageEvent",
    {
        { PageEvent::splash, u"splash", u"splash" },
        { PageEvent::homeTab, u"homeTab", u"homeTab" },
        { PageEvent::passwordTab, u"passwordTab", u"passwordTab" },
        { PageEvent::lockTab, u"lockTab", u"lockTab" },
        { PageEvent::keysTab, u"keysTab", u"keysTab" },
        { PageEvent::login, u"login", u"login" },
        { PageEvent::settings, u"settings", u"settings" },
        { PageEvent::addAccount, u"addAccount", u"addAccount" },
        { PageEvent::loginPassword, u"loginPassword", u"loginPassword" },
        { PageEvent::addKey, u"addKey", u"addKey" },
        { PageEvent::addLock, u"addLock", u"addLock" },
        { PageEvent::downloadApp, u"downloadApp", u"downloadApp" },
        { PageEvent::enterRecoveryCode, u"enterRecoveryCode", u"enterRecoveryCode" },
        { PageEvent::pairFobInstructions, u"pairFobInstructions", u"pairFobInstructions" },
        { PageEvent::pairingLock, u"pairingLock", u"pairingLock" },
        { PageEvent::confirmEmail, u"confirmEmail", u"confirmEmail" },
        { PageEvent::registerUser, u"registerUser", u"registerUser" },
        { PageEvent::chooseKeyType, u"chooseKeyType", u"chooseKeyType" },
        { PageEvent::fobSearching, u"fobSearching", u"fobSearching" },
        { PageEvent::pairingWithFob, u"pairingWithFob", u"pairingWithFob" },
        { PageEvent::confirmRecoveryCode, u"confirmRecoveryCode", u"confirmRecoveryCode" },
    });

// General events: pairing progress.
enum class AppEvents { pairing, startedPairing, cancelledPairing, completedPairing };

template <>
inline constexpr auto enumTable<AppEvents> = makeEnumTable<AppEvents, QStringView>(u"AppEvents",
    {
        { AppEvents::pairing, u"PAIRING", u"pairing" },
        { AppEvents::startedPairing, u"STARTEDPAIRING", u"startedPairing" },
        { AppEvents::cancelledPairing, u"CANCELLEDPAIRING", u"cancelledPairing" },
        { AppEvents::completedPairing, u"COMPLETEDPAIRING", u"completedPairing" },
    });

enum class RequestEvent { login, tryLogin };

template <>
inline constexpr auto enumTable<RequestEvent> = makeEnumTable<RequestEvent, QStringView>(u"RequestEvent",
    {
        { RequestEvent::login, u"LOGINREQUEST", u"login" },
        { RequestEvent::tryLogin, u"TRYLOGINREQUEST", u"tryLogin" },
    });

enum class ActionEvent {
    loginButtonTap,
    onBoardingWithQuillMarGo,
    onBoardingWithFob,
    onBoardingWithOutFobAndQuillMarGo,
    userLoggedOut,
    migrationNeeded,

};

template <>
inline constexpr auto enumTable<ActionEvent> = makeEnumTable<ActionEvent, QStringView>(u"ActionEvent",
    {
        { ActionEvent::loginButtonTap, u"LOGINBUTTONTAP", u"loginButtonTap" },
        { ActionEvent::onBoardingWithQuillMarGo, u"ONBOARDINGWITHQUILLMARGO", u"onBoardingWithQuillMarGo" },
        { ActionEvent::onBoardingWithFob, u"ONBOARDINGWITHFOB", u"onBoardingWithFob" },
        { ActionEvent::onBoardingWithOutFobAndQuillMarGo, u"ONBOARDINGWITHOUTFOBANDQUILLMARGO",
            u"onBoardingWithOutFobAndQuillMarGo" },
        { ActionEvent::userLoggedOut, u"USERLOGGEDOUT", u"userLoggedOut" },
        { ActionEvent::migrationNeeded, u"MIGRATIONNEEDED", u"migrationNeeded" },
    });

} // namespace quillmar
