// Linked into every test executable (not through the support archive, whose unreferenced objects
// the linker would drop): before main runs, it puts the shared service container into the test
// context, so the framework's registrations hand out their test replacements.
#include "core/Foundation/ServiceContainer.h"

namespace {

const bool s_testContext = [] {
    quillmar::ServiceContainer::shared().setContext(quillmar::ServiceContext::Test);
    return true;
}();

} // namespace
