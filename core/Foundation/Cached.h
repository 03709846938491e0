#pragma once

#include <optional>
#include <utility>

namespace quillmar {

// A memoising cell: the first `getValue` computes and keeps the value, later calls return it. It
// never expires; a holder that needs a fresh value makes a new cell. The holder serialises access.
template <typename Value> class Cached {
public:
    template <typename Compute> const Value& getValue(Compute&& compute) const
    {
        if (!m_cachedValue) {
            m_cachedValue.emplace(std::forward<Compute>(compute)());
        }
        return *m_cachedValue;
    }

private:
    mutable std::optional<Value> m_cachedValue;
};

} // namespace quillmar
