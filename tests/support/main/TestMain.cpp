// The main() of a folder's test program: `program TestClass [QtTest options]` runs that one class.

#include "tests/support/main/TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct RegisteredClass {
    std::string sourceFile;
    quillmar::test::TestClassRunner run = nullptr;
};

std::map<std::string, RegisteredClass>& registry()
{
    static std::map<std::string, RegisteredClass> classes;
    return classes;
}

} // namespace

bool quillmar::test::registerTestClass(const char* className, const char* sourceFile, TestClassRunner run)
{
    auto [it, inserted] = registry().emplace(className, RegisteredClass { sourceFile, run });
    if (!inserted) {
        std::fprintf(stderr, "test class %s is registered twice (%s and %s)\n", className,
            it->second.sourceFile.c_str(), sourceFile);
        std::abort();
    }
    return true;
}

int main(int argc, char** argv)
{
    const auto found = argc >= 2 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: %s TestClass [QtTest options]\n%s:\n", argv[0],
            argc >= 2 ? "no such test class; this program holds" : "this program holds");
        for (const auto& [name, registered] : registry())
            std::fprintf(stderr, "  %s  (%s)\n", name.c_str(), registered.sourceFile.c_str());
        return 2;
    }
    // QtTest sees the program's name and the options after the class name.
    std::vector<char*> arguments { argv[0] };
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second.run(static_cast<int>(arguments.size()) - 1, arguments.data());
}
