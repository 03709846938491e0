#include "base/FileReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "base/QMLogger.h"

namespace quillmar {

namespace {

QString systemError(int error)
{
    return qt_error_string(error);
}

} // namespace

std::optional<QString> FileReplacement::write(const QString& path, QByteArrayView bytes, FileReaders readers)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return systemError(errno);
    }
    const auto fail = [&temporary](int error, int openFd) -> std::optional<QString> {
        if (openFd >= 0) {
            ::close(openFd);
        }
        ::unlink(temporary.constData());
        return systemError(error);
    };
    const mode_t mode = readers == FileReaders::owner ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    if (::fchmod(fd, mode) != 0) {
        // A file system without permissions (a memory stick's) cannot keep others out; the file is
        // written anyway, as any other file there is.
        QMLogger::generic().error(
            u"File %{private}s keeps the file system's permissions: %{public}s", { path, systemError(errno) });
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return fail(errno, fd);
        }
        // A write that takes nothing and reports no error would repeat for ever.
        if (written == 0) {
            return fail(EIO, fd);
        }
        done += written;
    }
    // A file system that cannot sync (EINVAL) has nothing more to write; any other failure may have
    // lost the bytes, which the rename would then publish.
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        return fail(errno, fd);
    }
    if (::close(fd) != 0) {
        return fail(errno, -1);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        return fail(errno, -1);
    }
    return std::nullopt;
}

} // namespace quillmar
