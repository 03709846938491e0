#include "core/Account/LoginResponse.h"

#include "core/Account/GivenName.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

QString LoginResponse::givenName() const
{
    return quillmar::givenName(name);
}

} // namespace quillmar
