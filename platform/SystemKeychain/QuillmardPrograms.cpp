#include "platform/SystemKeychain/QuillmardPrograms.h"

namespace quillmar::platform {

QStringList trustedQuillmardPrograms()
{
    QStringList programs { QStringLiteral(QUILLMARD_INSTALLED) };
#ifdef QUILLMARD_BUILT
    programs.append(QStringLiteral(QUILLMARD_BUILT));
#endif
    return programs;
}

} // namespace quillmar::platform
