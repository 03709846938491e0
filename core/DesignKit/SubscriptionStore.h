#pragma once

#include <vector>

#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

// The observations an object keeps: each lasts until the store is cleared or destroyed.
class SubscriptionStore {
public:
    void add(ObservationToken token) { m_tokens.push_back(std::move(token)); }
    void clear() { m_tokens.clear(); }
    std::size_t size() const { return m_tokens.size(); }
    bool isEmpty() const { return m_tokens.empty(); }

private:
    std::vector<ObservationToken> m_tokens;
};

} // namespace quillmar
