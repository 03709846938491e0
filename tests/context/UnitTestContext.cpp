// Linked into every test executable (not through the support archive, whose unreferenced objects
// the linker would drop): before main runs, it installs the composition root's registrations in the
// shared service container and puts it into the test context, so that they hand out their test
// replacements.
#include "app/Composition/CoreRegistrations.h"
#include "core/Foundation/ServiceContainer.h"

namespace {

const bool s_testContext = [] {
    quillmar::ServiceContainer::shared().setAutoRegister(&quillmar::registerCoreServices);
    quillmar::ServiceContainer::shared().setContext(quillmar::ServiceContext::Test);
    return true;
}();

} // namespace
