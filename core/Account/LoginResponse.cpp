#include "core/Account/LoginResponse.h"

#include "core/Account/GivenName.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

QString LoginResponse::givenName() const
{
    return quillmar::givenName(name);
}

size_t qHash(const LoginResponse& response, size_t seed) noexcept
{
    return qHashMulti(seed, response.email, response.name, response.loginId, response.userId);
}

} // namespace quillmar
