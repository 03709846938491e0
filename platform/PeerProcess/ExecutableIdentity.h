#pragma once

#include <QString>

namespace quillmar::platform {

// A program file as the kernel knows it: the same file whatever path or link leads to it.
struct ExecutableIdentity {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;

    bool sameFile(const ExecutableIdentity& other) const { return device == other.device && inode == other.inode; }
};

} // namespace quillmar::platform
