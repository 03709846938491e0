#include "core/Crypto/Authenticator.h"

namespace quillmar {

// Out of line so that the class's vtable is emitted once, in the library, not in every user.
Authenticator::~Authenticator() = default;

} // namespace quillmar
