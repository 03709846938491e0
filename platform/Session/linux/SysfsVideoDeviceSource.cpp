#include "platform/Session/linux/SysfsVideoDeviceSource.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>

#include "base/WorkerPool.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"

namespace quillmar::platform {

namespace {

const QString NodePrefix = QStringLiteral("video");

// The node's path as a descriptor link names it, whatever root the nodes are watched under.
QByteArray nodeLink(quint32 id)
{
    return "/dev/video" + QByteArray::number(id);
}

} // namespace

struct SysfsVideoDeviceSource::State {
    explicit State(QString procRoot)
        : resolver(std::move(procRoot))
    {
    }

    // Walks once for the nodes listed last and keeps the answer.
    void walk()
    {
        QSet<QByteArray> nodes;
        {
            const QMutexLocker lock(&mutex);
            nodes = listed;
        }
        const QSet<QByteArray> held = resolver.heldPaths(nodes);
        const QMutexLocker lock(&mutex);
        running = held;
        ++walks;
    }

    ProcPeerProcessResolver resolver;
    mutable QMutex mutex;
    QSet<QByteArray> listed;
    QSet<QByteArray> running;
    QSet<int> watches;
    int walks = 0;
    // A walk runs on the pool; another event meanwhile asks for one more after it.
    bool walking = false;
    bool again = false;
};

SysfsVideoDeviceSource::SysfsVideoDeviceSource(QString sysRoot, QString devRoot, QString procRoot, QObject* parent)
    : QObject(parent)
    , m_sysRoot(std::move(sysRoot))
    , m_devRoot(std::move(devRoot))
    , m_state(std::make_shared<State>(std::move(procRoot)))
    , m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_inotify >= 0) {
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SysfsVideoDeviceSource::nodesTouched);
    }
}

SysfsVideoDeviceSource::~SysfsVideoDeviceSource()
{
    if (m_inotify >= 0) {
        delete m_notifier;
        ::close(m_inotify);
    }
}

QList<MediaDevice> SysfsVideoDeviceSource::allDevices()
{
    const QDir classDir(m_sysRoot + QStringLiteral("/class/video4linux"));
    QList<MediaDevice> devices;
    for (const QString& entry : classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        bool ok = false;
        const uint id = entry.startsWith(NodePrefix) ? entry.mid(NodePrefix.size()).toUInt(&ok) : 0;
        if (!ok) {
            continue;
        }
        MediaDevice device { id, std::nullopt };
        QFile nameFile(classDir.filePath(entry + QStringLiteral("/name")));
        if (nameFile.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromUtf8(nameFile.readAll()).trimmed();
            if (!name.isEmpty()) {
                device.name = name;
            }
        }
        devices.append(device);
    }
    std::sort(devices.begin(), devices.end(), [](const MediaDevice& a, const MediaDevice& b) { return a.id < b.id; });
    QSet<QByteArray> nodes;
    for (const MediaDevice& device : std::as_const(devices)) {
        nodes.insert(nodeLink(device.id));
        if (m_inotify >= 0) {
            const QByteArray node
                = QFile::encodeName(m_devRoot + QStringLiteral("/video") + QString::number(device.id));
            const int watch = inotify_add_watch(m_inotify, node.constData(), IN_OPEN | IN_CLOSE);
            if (watch >= 0) {
                const QMutexLocker lock(&m_state->mutex);
                m_state->watches.insert(watch);
            }
        }
    }
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->listed = nodes;
    }
    m_state->walk();
    return devices;
}

bool SysfsVideoDeviceSource::isRunningSomewhere(const MediaDevice& device)
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->running.contains(nodeLink(device.id));
}

int SysfsVideoDeviceSource::walkCount() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->walks;
}

void SysfsVideoDeviceSource::nodesTouched()
{
    alignas(inotify_event) char buffer[4096];
    while (::read(m_inotify, buffer, sizeof(buffer)) > 0) { }
    {
        const QMutexLocker lock(&m_state->mutex);
        if (m_state->walking) {
            m_state->again = true;
            return;
        }
        m_state->walking = true;
    }
    workerPool().start([state = m_state, self = QPointer<SysfsVideoDeviceSource>(this)] {
        for (;;) {
            state->walk();
            const QMutexLocker lock(&state->mutex);
            if (!state->again) {
                state->walking = false;
                break;
            }
            state->again = false;
        }
        if (QObject* target = self.data()) {
            QMetaObject::invokeMethod(target, [self] {
                if (self) {
                    Q_EMIT self->walked();
                }
            });
        }
    });
}

} // namespace quillmar::platform
