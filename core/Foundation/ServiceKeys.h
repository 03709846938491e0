#pragma once

#include "core/Foundation/ServiceContainer.h"

namespace quillmar {

namespace platform {
class Keychain;
} // namespace platform

// The keys of the framework's registrations, each with the type a resolution yields. Declared here
// once; CoreRegistrations.cpp gives each its builder, scope and test and preview replacements.
namespace ServiceKeys {

inline constexpr ServiceKey<platform::Keychain> keychain { u"keychain" };

} // namespace ServiceKeys

} // namespace quillmar
