#include "core/Networking/ExpectedError.h"

#include <stdexcept>

namespace quillmar {

void ExpectedError::throwDecoded(const QByteArray& body) const
{
    m_throwDecoded(body);
    throw std::logic_error("an error type decoded from JSON did not throw");
}

} // namespace quillmar
