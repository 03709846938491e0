#pragma once

namespace quillmar::platform::ClipboardWire {

// The MIME entry desktop clipboard managers read to keep a copied password out of their history.
inline constexpr char PasswordManagerHintFormat[] = "x-kde-passwordManagerHint";
inline constexpr char PasswordManagerHintSecret[] = "secret";

} // namespace quillmar::platform::ClipboardWire
