#pragma once

namespace quillmar {

// The kind of credential a web request names. The transport attaches no header for any of them: the
// web service's session credentials travel inside the JSON bodies as "token".
enum class APICredential { Basic, Bearer, None };

} // namespace quillmar
