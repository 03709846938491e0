#pragma once

namespace quillmar {

// The kind of credential a web request carries.
enum class APICredential { Basic, Bearer, None };

} // namespace quillmar
