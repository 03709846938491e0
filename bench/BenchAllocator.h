#pragma once

#include <cstddef>

// The allocator's count of bytes in use, where the program runs on tcmalloc.
extern "C" int MallocExtension_GetNumericProperty(const char* property, size_t* value) __attribute__((weak));

namespace quillmar {

// Bytes the program holds now, or 0 where the allocator does not tell.
inline double benchAllocatedBytes()
{
    size_t bytes = 0;
    if (MallocExtension_GetNumericProperty
        && MallocExtension_GetNumericProperty("generic.current_allocated_bytes", &bytes) != 0) {
        return double(bytes);
    }
    return 0;
}

} // namespace quillmar
