#include "core/Foundation/ProcessProbe.h"

#include <QtGlobal>

namespace quillmar {

bool isRunningUnitTest()
{
    return qEnvironmentVariableIsSet(UnitTestEnvironmentVariable);
}

} // namespace quillmar
