#include "tests/support/ScriptedRequestPerformer.h"

#include <algorithm>
#include <stdexcept>

namespace quillmar::test {

QCoro::Task<QByteArray> ScriptedRequestPerformer::makeRequest(NetworkPath path, HTTPMethod requestMethod,
    std::optional<QByteArray> requestData, ExpectedError, APICredential apiCredential)
{
    const Call call { std::move(path), requestMethod, std::move(requestData), apiCredential };
    m_calls.append(call);
    if (m_steps.empty()) {
        throw std::logic_error("no scripted step for this request");
    }
    const Step step = m_steps.at(std::min<std::size_t>(m_nextStep++, m_steps.size() - 1));
    co_return step(call);
}

} // namespace quillmar::test
