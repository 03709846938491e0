#pragma once

namespace quillmar {

// The kind of credential a web request carries.
enum class APICredential { basic, bearer, none };

} // namespace quillmar
