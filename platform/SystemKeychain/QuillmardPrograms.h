#pragma once

#include <QStringList>

namespace quillmar::platform {

// The keychain daemon's program files the product trusts to own its bus name: the installed one,
// and in developer builds the build tree's.
QStringList trustedQuillmardPrograms();

} // namespace quillmar::platform
