#include "core/Foundation/TypesafeWrapper.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace quillmar {

QString unqualifiedTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
    while (name.endsWith(u'*') || name.endsWith(u' ')) {
        name.chop(1);
    }
    // Drop namespaces and nesting: "quillmar::PEM::PrivateKeyWrapper" -> "PrivateKeyWrapper".
    const qsizetype templateStart = name.indexOf(u'<');
    const qsizetype lastScope = name.lastIndexOf(QStringLiteral("::"), templateStart < 0 ? -1 : templateStart);
    if (lastScope >= 0) {
        name = name.mid(lastScope + 2);
    }
    return name;
}

} // namespace quillmar
