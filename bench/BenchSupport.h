#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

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

// The middle value (the mean of the two middle ones for an even count); `values` is not empty.
inline double benchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace quillmar
