#pragma once

#include <concepts>

#include <QString>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

// What the sharing screens need of any user (the account, a user of an item, a group member).
template <typename T>
concept UserProtocol = requires(const T& user)
{
    {
        user.id()
        } -> std::convertible_to<UserId>;
    {
        user.name()
        } -> std::convertible_to<QString>;
    {
        user.email()
        } -> std::convertible_to<QString>;
};

} // namespace quillmar
