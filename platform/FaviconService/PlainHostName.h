#pragma once

#include <QStringView>

namespace quillmar::platform {

// Whether `host` is a plain host name: ASCII letters, digits, "_", "-" and dots between labels (no
// leading, trailing or double dot). Only such names are asked of the icon service, become file
// names in the icon cache or are fetched by the service: anything else ("..", "/", spaces, ports,
// user information) could leave the cache folder or reach somewhere other than a site.
bool isPlainHostName(QStringView host);

} // namespace quillmar::platform
