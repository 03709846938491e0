#include <QTest>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/Session/linux/PulseAudioDeviceSource.h"

using namespace quillmar::platform;

namespace {

// A sound server of the test's own, reached through PULSE_SERVER: one speaker (a null sink, which brings
// its monitor source) and one microphone (a null source), nothing else.
class SoundServer {
public:
    SoundServer()
    {
        m_environment.insert(QStringLiteral("HOME"), m_dir.path());
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        m_environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
        m_environment.insert(QStringLiteral("PULSE_SERVER"), server());
        m_server.setProcessEnvironment(m_environment);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("pulseaudio"),
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--use-pid-file=no"), QStringLiteral("-F"), QStringLiteral("/dev/null"),
                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket(),
                QStringLiteral("--load=module-null-sink sink_name=speaker sink_properties=device.description=Speaker"),
                QStringLiteral("--load=module-null-source source_name=mic description=Microphone") });
    }
    ~SoundServer()
    {
        for (QProcess* client : { &m_player, &m_control, &m_server }) {
            client->kill();
            client->waitForFinished();
        }
    }

    bool waitUntilReady()
    {
        for (int i = 0; i < 100 && m_server.state() != QProcess::NotRunning; ++i) {
            if (QFile::exists(socket())) {
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }
    // A source connected to this server once it listens; none when it never does.
    std::shared_ptr<PulseAudioDeviceSource> connect()
    {
        if (!waitUntilReady()) {
            return nullptr;
        }
        qputenv("PULSE_SERVER", server().toUtf8());
        return PulseAudioDeviceSource::connect();
    }
    QString socket() const { return m_dir.filePath(QStringLiteral("native")); }
    QString server() const { return QStringLiteral("unix:") + socket(); }

    // Plays silence into the speaker until `stopPlaying()`.
    void startPlaying()
    {
        m_player.setProcessEnvironment(m_environment);
        m_player.start(QStringLiteral("pacat"),
            { QStringLiteral("--playback"), QStringLiteral("--device=speaker"), QStringLiteral("/dev/zero") });
    }
    void stopPlaying()
    {
        m_player.kill();
        m_player.waitForFinished();
    }
    bool control(const QStringList& arguments)
    {
        m_control.setProcessEnvironment(m_environment);
        m_control.start(QStringLiteral("pactl"), arguments);
        return m_control.waitForFinished() && m_control.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QProcess m_server;
    QProcess m_player;
    QProcess m_control;
};

MediaDevice named(const QList<MediaDevice>& devices, const QString& name)
{
    for (const MediaDevice& device : devices) {
        if (device.name == name) {
            return device;
        }
    }
    return {};
}

} // namespace

class TestPulseAudioDeviceSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* program : { "pulseaudio", "pacat", "pactl" }) {
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(),
                "the sound server and its tools are installed by scripts/install-deps");
        }
    }

    void withoutAServerNothingIsConnected()
    {
        const QTemporaryDir empty;
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + empty.filePath(QStringLiteral("native"))));
        QVERIFY(!PulseAudioDeviceSource::connect());
    }

    void speakersAndMicrophonesRunWhileAProgramUsesThem()
    {
        SoundServer sound;
        const std::shared_ptr<PulseAudioDeviceSource> source = sound.connect();
        QVERIFY(source);

        // The speaker's monitor is no device of its own.
        const QList<MediaDevice> devices = source->allDevices();
        QCOMPARE(MediaDevice::describe(devices), u"[Speaker, Microphone]"_qs);
        const MediaDevice speaker = named(devices, u"Speaker"_qs);
        const MediaDevice microphone = named(devices, u"Microphone"_qs);
        QVERIFY(speaker.id != microphone.id);
        QVERIFY(!source->isRunningSomewhere(speaker));

        sound.startPlaying();
        QTRY_VERIFY_WITH_TIMEOUT(source->isRunningSomewhere(speaker), 5000);
        QVERIFY(!source->isRunningSomewhere(microphone));
        sound.stopPlaying();
        QTRY_VERIFY_WITH_TIMEOUT(!source->isRunningSomewhere(speaker), 5000);
    }

    void aDeviceThatArrivesOrLeavesIsAnnounced()
    {
        SoundServer sound;
        const std::shared_ptr<PulseAudioDeviceSource> source = sound.connect();
        QVERIFY(source);
        int announcements = 0;
        source->setChangeCallback([&announcements] { ++announcements; });

        QVERIFY(sound.control({ u"load-module"_qs, u"module-null-sink"_qs, u"sink_name=headset"_qs,
            u"sink_properties=device.description=Headset"_qs }));
        QTRY_VERIFY_WITH_TIMEOUT(announcements > 0, 5000);
        QCOMPARE(MediaDevice::describe(source->allDevices()), u"[Speaker, Headset, Microphone]"_qs);

        announcements = 0;
        QVERIFY(sound.control({ u"unload-module"_qs, u"module-null-sink"_qs }));
        QTRY_VERIFY_WITH_TIMEOUT(announcements > 0, 5000);
        QCOMPARE(MediaDevice::describe(source->allDevices()), u"[Microphone]"_qs);
    }
};

QTEST_GUILESS_MAIN(TestPulseAudioDeviceSource)
#include "TestPulseAudioDeviceSource.moc"
