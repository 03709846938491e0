#pragma once

#include "core/Foundation/LowercaseUUID.h"
#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

// A sharing group is the tag of its own id; the group record itself lives with the sharing model.
class Collective;

using CollectiveId = TypesafeWrapper<LowercaseUUID, Collective>;

} // namespace quillmar
