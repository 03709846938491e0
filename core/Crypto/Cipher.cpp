#include "core/Crypto/Cipher.h"

namespace quillmar {

// Out of line so that the class's vtable is emitted once, in the library, not in every user.
Cipher::~Cipher() = default;

} // namespace quillmar
