#pragma once

#include <optional>
#include <utility>

namespace quillmar::test {

// The code of the `ErrorType` that `operation` throws; nothing when it returns normally. Any other
// exception passes through, so the test fails on it.
template <typename ErrorType, typename Operation>
std::optional<typename ErrorType::Code> thrownCode(Operation&& operation)
{
    try {
        std::forward<Operation>(operation)();
    } catch (const ErrorType& error) {
        return error.code();
    }
    return std::nullopt;
}

} // namespace quillmar::test
