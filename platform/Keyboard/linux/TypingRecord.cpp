#include "platform/Keyboard/linux/TypingRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

#include "base/FileReplacement.h"

Q_DECLARE_LOGGING_CATEGORY(lcKeyboard)

namespace quillmar::platform {

namespace {

// The highest process id Linux hands out (PID_MAX_LIMIT).
constexpr quint64 HighestPid = 4194304;

// A decimal number without sign or blanks, within `lowest` and `highest`.
std::optional<quint64> numberIn(const QByteArray& digits, quint64 lowest, quint64 highest)
{
    if (digits.isEmpty() || digits.size() > 20
        || !std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok);
    if (!ok || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

bool hexDigits(const QByteArray& text)
{
    return text.size() % 2 == 0 && std::all_of(text.cbegin(), text.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// The start time of process `pid` in clock ticks after boot, from /proc; none once it has ended.
std::optional<quint64> startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The command's name, in parentheses, may hold blanks and parentheses itself: the fields are
    // counted from the last closing one, after which comes the third field.
    const QByteArray line = stat.read(4096);
    const qsizetype nameEnd = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    constexpr int StartTime = 22 - 3;
    return nameEnd < 0 ? std::nullopt : numberIn(fields.value(StartTime), 0, std::numeric_limits<quint64>::max());
}

// Removes the copies of the record at `path` that a save left half made (`path` and six characters,
// as mkostemp names them) when its process ended between making one and renaming it over the record.
void removeUnfinishedSaves(const QString& path)
{
    const QFileInfo record(path);
    const QString prefix = record.fileName() + u'.';
    const QDir folder = record.dir();
    const QStringList names = folder.entryList(
        { prefix + QStringLiteral("??????") }, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

} // namespace

TypingRecord::Writer TypingRecord::Writer::thisProcess()
{
    const qint64 pid = ::getpid();
    return { pid, startOf(pid).value_or(0) };
}

bool TypingRecord::Writer::running() const
{
    const std::optional<quint64> start = startOf(pid);
    return start && *start == started;
}

TypingRecord::TypingRecord(QString path)
    : m_path(std::move(path))
{
    if (!m_path.isEmpty()) {
        m_contents.writer = Writer::thisProcess();
    }
}

QByteArray TypingRecord::format(const Contents& contents)
{
    QByteArray text = "writer " + QByteArray::number(contents.writer.pid) + ' '
        + QByteArray::number(contents.writer.started) + "\nlayout " + contents.layout.toHex() + "\nlocks "
        + QByteArray::number(contents.locks) + '\n';
    for (const Binding& key : contents.keys) {
        text += "key " + QByteArray::number(key.code) + ' ' + QByteArray::number(key.keysym) + '\n';
    }
    return text;
}

std::optional<TypingRecord::Contents> TypingRecord::parse(const QByteArray& text)
{
    if (text.size() > MaxSize || !text.endsWith('\n')) {
        return std::nullopt;
    }
    Contents contents;
    bool writer = false;
    bool layout = false;
    bool locks = false;
    for (const QByteArray& line : text.chopped(1).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const QByteArray& name = fields.constFirst();
        if (name == "writer" && fields.size() == 3 && !writer) {
            const auto pid = numberIn(fields[1], 1, HighestPid);
            const auto started = numberIn(fields[2], 0, std::numeric_limits<quint64>::max());
            if (!pid || !started) {
                return std::nullopt;
            }
            contents.writer = { qint64(*pid), *started };
            writer = true;
        } else if (name == "layout" && fields.size() == 2 && !layout && hexDigits(fields[1])) {
            contents.layout = QByteArray::fromHex(fields[1]);
            layout = true;
        } else if (name == "locks" && fields.size() == 2 && !locks) {
            const auto mask = numberIn(fields[1], 0, 0xff);
            if (!mask) {
                return std::nullopt;
            }
            contents.locks = unsigned(*mask);
            locks = true;
        } else if (name == "key" && fields.size() == 3) {
            // X keycodes run from 8 to 255, keysyms (other than none) up to 29 bits.
            const auto code = numberIn(fields[1], 8, 255);
            const auto keysym = numberIn(fields[2], 1, 0x1fffffff);
            const auto same = [&code](const Binding& key) { return key.code == int(*code); };
            if (!code || !keysym || std::any_of(contents.keys.cbegin(), contents.keys.cend(), same)) {
                return std::nullopt;
            }
            contents.keys.append({ int(*code), quint32(*keysym) });
        } else {
            return std::nullopt;
        }
    }
    if (!writer || !layout || !locks) {
        return std::nullopt;
    }
    return contents;
}

void TypingRecord::save() const
{
    if (m_path.isEmpty()) {
        return;
    }
    const QByteArray path = QFile::encodeName(m_path);
    if (m_contents.keys.isEmpty() && m_contents.locks == 0) {
        // A link is removed, not what it leads to.
        if (::unlink(path.constData()) != 0 && errno != ENOENT) {
            qCWarning(lcKeyboard, "Keyboard: cannot remove the record of the keyboard's changes %s", path.constData());
        }
        return;
    }
    // A new file of our own, created where nothing was, then renamed over whatever has the name: never
    // written through a link or into a file someone else holds open.
    if (const std::optional<QString> failure = FileReplacement::write(m_path, format(m_contents), FileReaders::owner)) {
        qCWarning(lcKeyboard, "Keyboard: cannot record the keyboard's changes in %s: %s", path.constData(),
            qUtf8Printable(*failure));
    }
}

std::optional<TypingRecord::Contents> TypingRecord::takeLeftovers() const
{
    if (m_path.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(m_path);
    // A record is saved only by a writer that runs, so what a save left half made is gone with its
    // writer unless that writer still runs: then its record is here, and left alone below.
    auto takeUnfinished = qScopeGuard([this] { removeUnfinishedSaves(m_path); });
    const auto passOver = [&path](const char* why) -> std::optional<Contents> {
        qCWarning(lcKeyboard, "Keyboard: passed over %s, which is %s", path.constData(), why);
        ::unlink(path.constData());
        return std::nullopt;
    };
    // Without following a link, and without waiting for a writer should it be a pipe.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return errno == ELOOP ? passOver("a link") : passOver("unreadable");
    }
    const auto close = qScopeGuard([fd] { ::close(fd); });
    struct stat file { };
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        return passOver("not a plain file");
    }
    if (file.st_uid != ::geteuid() || file.st_nlink != 1) {
        return passOver("not a file of the user's own");
    }
    if (file.st_size > MaxSize) {
        return passOver("too large for a typing record");
    }
    QByteArray text(MaxSize + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < text.size()) {
        const ssize_t got = ::read(fd, text.data() + size, size_t(text.size() - size));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        size += got;
    }
    text.truncate(size);
    const std::optional<Contents> contents = parse(text);
    if (!contents) {
        return passOver("not a typing record");
    }
    if (contents->writer.running()) {
        takeUnfinished.dismiss();
        return std::nullopt;
    }
    ::unlink(path.constData());
    return contents;
}

} // namespace quillmar::platform
