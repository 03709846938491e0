#include "core/Vault/GroupShareRequest.h"

namespace quillmar {

QString GroupShareRequest::id() const
{
    return (userId.description() + u'-' + groupId.description()).toLower();
}

} // namespace quillmar
