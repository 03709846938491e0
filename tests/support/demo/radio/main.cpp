// quillmar-demo-radio: the Bluetooth side and the desktop session of a demo. It serves a fake BlueZ on
// the demo's session bus, which `Quillmar --demo` uses as its adapter, and shows a window that moves the
// demo's keys in and out of range: the seed's fob (read from the file the demo service writes), a fob
// ready to pair and a phone in pairing mode, which can also install the lock application that uses this
// computer as its key (given the demo service's address). On the same bus it plays the login session that
// walk-away and device unlock read and lock: idle time, lock screen and a media player.

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/support/demo/radio/DemoLockApp.h"
#include "tests/support/demo/radio/DemoRadio.h"
#include "tests/support/demo/radio/DemoSession.h"

using namespace quillmar;
using quillmar::test::DemoLockApp;
using quillmar::test::DemoRadio;
using quillmar::test::DemoSession;
using ApprovalAnswer = quillmar::test::SimulatedPhoneKey::ApprovalAnswer;

namespace {

struct DemoFob {
    QString name;
    SerialNumber serial;
    EncryptionKey key;
    std::optional<DemoRadio::FobIdentity> identity;
};

std::optional<DemoFob> readFob(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonObject fob = QJsonDocument::fromJson(file.readAll()).object();
    const std::optional<SerialNumber> serial = SerialNumber::fromString(fob.value(u"serial").toString());
    const QByteArray key = QByteArray::fromHex(fob.value(u"key").toString().toLatin1());
    if (!serial || key.size() != 16) {
        return std::nullopt;
    }
    // The key pair and salt it agreed its key from, so that pairing it again gives it that key back.
    const std::optional<EllipticCurve> keyPair
        = EllipticCurve::fromPrivateKeyData(QByteArray::fromHex(fob.value(u"pairingKey").toString().toLatin1()));
    const QByteArray salt = QByteArray::fromHex(fob.value(u"salt").toString().toLatin1());
    std::optional<DemoRadio::FobIdentity> identity;
    if (keyPair && !salt.isEmpty()) {
        identity = DemoRadio::FobIdentity { *keyPair, salt };
    }
    return DemoFob { fob.value(u"name").toString(), *serial, EncryptionKey(AESKey(key)), identity };
}

// One row per key: name, serial, mode, distance, signal and (for fobs) battery and lying still; a phone
// has its approval answers and, with `lockApp`, the lock application it can install.
// Sets a fob's mode; an additional pairing first asks the service for the key the fob agreed with.
using ModeSetter = std::function<void(DemoRadio::Key&, KeyMode)>;

void addRow(
    QGridLayout& grid, int row, DemoRadio& radio, DemoRadio::Key& key, DemoLockApp* lockApp, const ModeSetter& setMode)
{
    grid.addWidget(new QLabel(key.name), row, 0);
    grid.addWidget(new QLabel(key.fob ? key.fob->serialNumber().text() : key.phone->pairingText()), row, 1);

    auto* mode = new QComboBox;
    if (key.fob) {
        for (const KeyMode each :
            { KeyMode::unlocking, KeyMode::firstTimePair, KeyMode::additionalPair, KeyMode::unpaired }) {
            mode->addItem(enumText(each), QVariant::fromValue(int(each)));
        }
        mode->setCurrentIndex(mode->findText(enumText(key.fob->manufacturerData().mode)));
        QObject::connect(mode, &QComboBox::currentIndexChanged, mode,
            [&key, mode, setMode] { setMode(key, KeyMode(mode->currentData().toInt())); });
        // A fob that pairs turns to unlocking by itself.
        QObject::connect(&radio, &DemoRadio::keyChanged, mode, [&key, mode](DemoRadio::Key* changed) {
            if (changed == &key) {
                const QSignalBlocker quiet(mode);
                mode->setCurrentIndex(mode->findText(enumText(key.fob->manufacturerData().mode)));
            }
        });
    } else {
        mode->addItem(QStringLiteral("Pairing"));
        mode->setEnabled(false);
    }
    grid.addWidget(mode, row, 2);

    auto* distance = new QPushButton(QStringLiteral("Move away"));
    QObject::connect(distance, &QPushButton::clicked, distance, [&radio, &key, distance, lockApp] {
        radio.setNear(key, !key.near);
        if (lockApp) {
            lockApp->setInRange(key.near);
        }
        distance->setText(key.near ? QStringLiteral("Move away") : QStringLiteral("Bring near"));
    });
    grid.addWidget(distance, row, 3);

    auto* rssi = new QSpinBox;
    rssi->setRange(-100, -30);
    rssi->setSuffix(QStringLiteral(" dBm"));
    rssi->setValue(key.rssi);
    QObject::connect(rssi, &QSpinBox::valueChanged, rssi, [&key](int value) { key.rssi = value; });
    grid.addWidget(rssi, row, 4);

    if (key.phone) {
        // How the phone answers the computer's approval requests from now on.
        auto* answers = new QButtonGroup(rssi);
        int column = 5;
        for (const auto& [text, answer] : { std::pair { QStringLiteral("Approve next"), ApprovalAnswer::approve },
                 std::pair { QStringLiteral("Deny next"), ApprovalAnswer::deny },
                 std::pair { QStringLiteral("Off"), ApprovalAnswer::silence } }) {
            auto* button = new QPushButton(text);
            button->setCheckable(true);
            button->setChecked(answer == ApprovalAnswer::silence);
            answers->addButton(button);
            QObject::connect(button, &QPushButton::toggled, button, [&radio, &key, chosen = answer](bool on) {
                if (on) {
                    key.phone->setApprovalAnswer(chosen);
                    key.approval = chosen;
                    Q_EMIT radio.keyChanged(&key);
                }
            });
            grid.addWidget(button, row, column++);
        }
        if (lockApp) {
            // The phone installs the lock application, which then pairs with this computer once Add Lock
            // shows its pairing page, and uses this computer as its key.
            auto* install = new QPushButton(QStringLiteral("Install lock app"));
            auto* stage = new QLabel(lockApp->stageText());
            QObject::connect(install, &QPushButton::clicked, lockApp, &DemoLockApp::install);
            QObject::connect(lockApp, &DemoLockApp::stageChanged, stage, [lockApp, install, stage] {
                stage->setText(lockApp->stageText());
                install->setText(lockApp->stage() == DemoLockApp::Stage::failed ? QStringLiteral("Install again")
                                                                                : QStringLiteral("Install lock app"));
                install->setEnabled(lockApp->stage() == DemoLockApp::Stage::notInstalled
                    || lockApp->stage() == DemoLockApp::Stage::failed);
            });
            grid.addWidget(install, row, column++);
            grid.addWidget(stage, row, column++);
        }
        return;
    }
    auto* battery = new QSpinBox;
    battery->setRange(0, 100);
    battery->setSuffix(QStringLiteral(" %"));
    battery->setValue(80);
    QObject::connect(battery, &QSpinBox::valueChanged, battery, [&key](int value) {
        key.fob->setBatteryStatus(BatteryStatus { quint8(value), false });
    });
    grid.addWidget(battery, row, 5);

    auto* still = new QCheckBox(QStringLiteral("Lying still"));
    still->setToolTip(QStringLiteral("Signal jumps between -90 and -45 dBm; advertisements pause 5-20 s now and then"));
    QObject::connect(still, &QCheckBox::toggled, still, [&key, rssi](bool on) {
        key.lyingStill = on;
        key.pause = 0;
        rssi->setEnabled(!on);
    });
    grid.addWidget(still, row, 6);
    auto* paused = new QLabel;
    grid.addWidget(paused, row, 7);
    QObject::connect(&radio, &DemoRadio::keyChanged, paused, [&key, rssi, paused](DemoRadio::Key* changed) {
        if (changed != &key) {
            return;
        }
        paused->setText(key.pause > 0 ? QStringLiteral("silent %1 s").arg(key.pause) : QString());
        if (key.lyingStill) {
            const QSignalBlocker quiet(rssi);
            rssi->setValue(key.rssi);
        }
    });
}

// The session's row: how long the user has not touched anything, the lock screen, a media player.
QLayout* sessionRow(DemoSession& session)
{
    auto* row = new QHBoxLayout;
    auto* idle = new QLabel;
    idle->setMinimumWidth(idle->fontMetrics().horizontalAdvance(QStringLiteral("Idle 0000 s")));
    auto* ticker = new QTimer(idle);
    const auto showIdle
        = [&session, idle] { idle->setText(QStringLiteral("Idle %1 s").arg(session.idleMilliseconds() / 1000)); };
    QObject::connect(ticker, &QTimer::timeout, idle, showIdle);
    ticker->start(1000);
    showIdle();
    row->addWidget(idle);

    auto* touch = new QPushButton(QStringLiteral("Touch"));
    touch->setToolTip(QStringLiteral("Input from the user: the idle time starts again"));
    QObject::connect(touch, &QPushButton::clicked, touch, [&session, showIdle] {
        session.touch();
        showIdle();
    });
    row->addWidget(touch);

    auto* state = new QLabel;
    auto* byHand = new QPushButton;
    const auto showLock = [&session, state, byHand] {
        state->setText(session.isLocked() ? QStringLiteral("Screen locked") : QStringLiteral("Screen unlocked"));
        byHand->setText(session.isLocked() ? QStringLiteral("Unlock by hand") : QStringLiteral("Lock by hand"));
    };
    QObject::connect(byHand, &QPushButton::clicked, byHand, [&session, showIdle] {
        // The user is at the keyboard when locking or unlocking by hand.
        session.touch();
        showIdle();
        session.setLocked(!session.isLocked());
    });
    QObject::connect(&session, &DemoSession::lockedChanged, state, showLock);
    showLock();
    row->addWidget(byHand);
    row->addWidget(state);

    auto* media = new QCheckBox(QStringLiteral("Media playing"));
    QObject::connect(media, &QCheckBox::toggled, media, [&session](bool on) { session.setPlaying(on); });
    row->addWidget(media);
    row->addStretch();
    return row;
}

// Keeps a window in the bottom right-hand corner of its screen's free area, frame and all: placed
// again whenever its frame takes another size, as when a window manager adds its title bar after the
// window is shown. A move alone (the user dragging it) leaves it where it is.
class CornerPlacement : public QObject {
public:
    explicit CornerPlacement(QWidget& window)
        : QObject(&window)
        , m_window(window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const QSize frame = m_window.frameGeometry().size();
        if (watched == &m_window && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)
            && frame != m_placedFrame) {
            m_placedFrame = frame;
            const QRect room = m_window.screen()->availableGeometry();
            m_window.move(room.right() + 1 - frame.width(), room.bottom() + 1 - frame.height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
    QSize m_placedFrame;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmar-demo-radio"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays the Bluetooth keys of a Quillmar demo on the session bus."));
    parser.addHelpOption();
    const QCommandLineOption fobFile(QStringLiteral("fob-file"),
        QStringLiteral("The demo fob as the demo service wrote it."), QStringLiteral("PATH"));
    parser.addOption(fobFile);
    const QCommandLineOption serviceUrl(QStringLiteral("service-url"),
        QStringLiteral("The demo web service, which the phone's lock application registers with."),
        QStringLiteral("URL"));
    parser.addOption(serviceUrl);
    parser.process(app);

    DemoRadio radio(QDBusConnection::sessionBus());
    if (const std::optional<DemoFob> fob = parser.isSet(fobFile) ? readFob(parser.value(fobFile)) : std::nullopt) {
        radio.addFob(fob->name, fob->serial, fob->key, KeyMode::unlocking, fob->identity);
    } else if (parser.isSet(fobFile)) {
        std::fprintf(
            stderr, "quillmar-demo-radio: cannot read the demo fob from %s\n", qPrintable(parser.value(fobFile)));
    }
    radio.addFobToPair(QStringLiteral("New fob"), SerialNumber::random());
    auto phone = std::make_unique<test::SimulatedPhoneKey>(PairingMode::firstTime, QStringLiteral("A7C3"));
    radio.addPhone(QStringLiteral("Phone"), std::move(phone));
    if (!radio.start()) {
        std::fprintf(stderr, "quillmar-demo-radio: cannot own org.bluez on the session bus\n");
        return 1;
    }
    // A connection of its own: the fake BlueZ serves every path of the first one.
    DemoSession session(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("quillmar-demo-session")));
    if (!session.start()) {
        std::fprintf(stderr, "quillmar-demo-radio: cannot serve the demo's login session on the session bus\n");
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillmar demo radio"));
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new QGridLayout;
    const QStringList headings { QStringLiteral("Key"), QStringLiteral("Serial / text"), QStringLiteral("Mode"),
        QString(), QStringLiteral("RSSI"), QStringLiteral("Battery") };
    for (int column = 0; column < headings.size(); ++column) {
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(headings.at(column))), 0, column);
    }
    QNetworkAccessManager network;
    const ModeSetter setMode = [&radio, &network, &parser, &serviceUrl](DemoRadio::Key& key, KeyMode mode) {
        if (mode != KeyMode::additionalPair || !parser.isSet(serviceUrl)) {
            radio.setMode(key, mode);
            return;
        }
        QNetworkRequest request(QUrl(parser.value(serviceUrl) + QStringLiteral("/demo/pairing-key")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QJsonObject body { { QStringLiteral("serial"), key.fob->serialNumber().text() } };
        QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QObject::connect(reply, &QNetworkReply::finished, &radio, [&radio, &key, reply] {
            reply->deleteLater();
            const QString publicKey
                = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("publicKey")).toString();
            radio.setMode(key, KeyMode::additionalPair, QByteArray::fromHex(publicKey.toLatin1()));
        });
    };
    int row = 1;
    std::vector<std::unique_ptr<DemoLockApp>> lockApps;
    for (DemoRadio::Key* key : radio.keys()) {
        if (key->phone && parser.isSet(serviceUrl)) {
            lockApps.push_back(
                std::make_unique<DemoLockApp>(radio.bluez(), key->path, QUrl(parser.value(serviceUrl)), key->name));
            // While the lock application uses this computer, the phone keeps that link up.
            key->linkInUse = [lockApp = lockApps.back().get()] { return lockApp->central() != nullptr; };
        }
        addRow(*grid, row++, radio, *key, key->phone && parser.isSet(serviceUrl) ? lockApps.back().get() : nullptr,
            setMode);
    }
    layout->addLayout(grid);
    // A paired phone answers web approvals too: the service's push gateway learns its key and how it
    // answers, now and whenever the window changes that.
    if (parser.isSet(serviceUrl)) {
        const QUrl url(parser.value(serviceUrl) + QStringLiteral("/demo/phone-key"));
        auto told = std::make_shared<QHash<DemoRadio::Key*, ApprovalAnswer>>();
        const auto tell = [&network, url, told](DemoRadio::Key* key) {
            if (!key->phone || !key->agreedKey || (told->contains(key) && told->value(key) == key->approval)) {
                return;
            }
            told->insert(key, key->approval);
            const QString answer = key->approval == ApprovalAnswer::approve ? QStringLiteral("approve")
                : key->approval == ApprovalAnswer::deny                     ? QStringLiteral("deny")
                                                                            : QStringLiteral("off");
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            const QJsonObject body { { QStringLiteral("serial"), key->serial },
                { QStringLiteral("key"), QString::fromLatin1(key->agreedKey->rawValue().toHex()) },
                { QStringLiteral("answer"), answer } };
            QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        };
        QObject::connect(&radio, &DemoRadio::phonePaired, &network, tell);
        QObject::connect(&radio, &DemoRadio::keyChanged, &network, tell);
    }
    auto* adapter = new QPushButton(QStringLiteral("Adapter off"));
    QObject::connect(adapter, &QPushButton::clicked, adapter, [&radio, adapter] {
        radio.setPowered(!radio.powered());
        adapter->setText(radio.powered() ? QStringLiteral("Adapter off") : QStringLiteral("Adapter on"));
    });
    layout->addWidget(adapter, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("<b>Session</b>")));
    layout->addLayout(sessionRow(session));
    // The demo's control panel: in the screen's bottom right-hand corner and above the application's
    // windows, so the main window, which opens after it, never covers it (the window's own title bar,
    // menus and toolbar stay clear of it above).
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    new CornerPlacement(window);
    window.show();
    return QApplication::exec();
}
