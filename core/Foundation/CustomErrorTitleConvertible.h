#pragma once

#include <exception>

#include <QString>

namespace quillmar {

// Errors supply their banner title by overriding `Error::errorTitle()`. These read it from any
// exception: the title when the error has one, otherwise empty (the banner then shows no title).
QString errorTitle(const std::exception& error);
QString errorTitle(const std::exception_ptr& error);
// The text a banner shows for the error: its user-facing text; empty for no error.
QString errorMessage(const std::exception_ptr& error);

} // namespace quillmar
