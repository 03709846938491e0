#include "tests/support/demo/radio/DemoLockApp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/Crypto/EllipticCurve.h"
#include "core/KeyDevices/FobCommands.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/BluetoothPeripheralManager.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/PairingPhoneCentral.h"
#include "tests/support/SimulatedPhoneCentral.h"

namespace quillmar::test {

namespace {

constexpr int ServiceTimeoutMs = 5000;
// A phone that connected waits this long for this computer to bond with it.
constexpr int BondTimeoutMs = 10000;
constexpr int InsufficientEncryption = 0x0F;

bool hasCharacteristic(const platform::BluezManagedObjects& application, const QUuid& characteristic)
{
    for (const platform::BluezInterfaces& interfaces : application) {
        const QVariantMap properties = interfaces.value(QStringLiteral("org.bluez.GattCharacteristic1"));
        if (QUuid::fromString(properties.value(QStringLiteral("UUID")).toString()) == characteristic) {
            return true;
        }
    }
    return false;
}

} // namespace

DemoLockApp::DemoLockApp(FakeBluez& bluez, QString devicePath, QUrl service, QString lockName, QObject* parent)
    : QObject(parent)
    , m_bluez(bluez)
    , m_device(std::move(devicePath))
    , m_service(std::move(service))
    , m_lockName(std::move(lockName))
{
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &DemoLockApp::poll);
}

DemoLockApp::~DemoLockApp() = default;

QString DemoLockApp::stageText() const
{
    switch (m_stage) {
    case Stage::notInstalled:
        return QStringLiteral("Lock app not installed");
    case Stage::waitingForPairing:
        return QStringLiteral("Lock app waiting for Add Lock");
    case Stage::waitingForKeyService:
        return QStringLiteral("Lock app paired");
    case Stage::subscribed:
        return QStringLiteral("Lock app connected, no verdict yet");
    case Stage::connected:
        return QStringLiteral("Lock app using this computer");
    case Stage::failed:
        return QStringLiteral("Lock app failed: ") + m_failure;
    }
    return {};
}

void DemoLockApp::setStage(Stage stage, QString failure)
{
    m_stage = stage;
    m_failure = std::move(failure);
    if (m_stage == Stage::failed) {
        m_poll.stop();
    }
    Q_EMIT stageChanged();
}

void DemoLockApp::install()
{
    if (m_busy) {
        return;
    }
    const QJsonObject installed = post(QStringLiteral("/demo/lock-app/install"), {});
    m_lockId = LockId::fromString(installed.value(QStringLiteral("lockId")).toString());
    m_loginId = LoginId::fromString(installed.value(QStringLiteral("loginId")).toString());
    if (!m_lockId || !m_loginId) {
        setStage(Stage::failed, QStringLiteral("the demo service did not register it"));
        return;
    }
    m_central.reset();
    m_key.reset();
    m_scanEnds.reset();
    setStage(Stage::waitingForPairing);
    m_poll.start();
}

bool DemoLockApp::offersPairing() const
{
    return m_bluez.advertisement().value(QStringLiteral("LocalName")).toString().startsWith(u"QMG")
        && hasCharacteristic(m_bluez.application(), GattCharacteristics::controlPoint().rawValue());
}

bool DemoLockApp::servesKeyService() const
{
    return hasCharacteristic(m_bluez.application(), GattCharacteristics::keyCommand().rawValue());
}

void DemoLockApp::setInRange(bool inRange)
{
    m_inRange = inRange;
    if (!inRange && (m_stage == Stage::subscribed || m_stage == Stage::connected)) {
        m_central.reset();
        m_bluez.dropConnection(m_device);
        setStage(Stage::waitingForKeyService);
    }
}

void DemoLockApp::poll()
{
    if (m_busy || !m_inRange) {
        return;
    }
    if (m_stage == Stage::waitingForPairing && offersPairing()) {
        if (!m_scanEnds) {
            m_scanEnds = QDeadlineTimer(ScanMs);
        } else if (m_scanEnds->hasExpired()) {
            m_scanEnds.reset();
            pair();
        }
    } else if (m_stage == Stage::waitingForKeyService && servesKeyService()) {
        serve();
    }
}

void DemoLockApp::pair()
{
    m_busy = true;
    const bool additional = m_bluez.advertisement().value(QStringLiteral("LocalName")).toString().startsWith(u"QMG1");
    PairingPhoneCentral phone(m_bluez, m_device);
    // The serial number is readable before the link is encrypted.
    const int serialRead = m_bluez.centralRead(m_device, GattCharacteristics::serialNumber().rawValue());
    const QDeadlineTimer serialDeadline(ServiceTimeoutMs);
    while (!m_bluez.centralAnswer(serialRead) && !serialDeadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const auto serialAnswer = m_bluez.centralAnswer(serialRead);
    m_serialNumber = serialAnswer ? SerialNumber::fromData(serialAnswer->value) : std::nullopt;
    // This computer asks the phone to bond as it connects; until then the exchange is refused.
    const QDeadlineTimer bondDeadline(BondTimeoutMs);
    while (phone.command(ControlPoint::readFob).result == InsufficientEncryption && !bondDeadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    m_key = !m_serialNumber ? std::nullopt : additional ? pairAdditional(phone) : phone.pairFirstTime();
    const QString failure = !m_serialNumber ? QStringLiteral("serial number") : phone.failure();
    // The application ends the pairing's link once the date is set.
    m_bluez.dropConnection(m_device);
    m_busy = false;
    if (!m_key) {
        setStage(Stage::failed, failure.isEmpty() ? QStringLiteral("pairing key") : failure);
        return;
    }
    setStage(Stage::waitingForKeyService);
}

std::optional<EncryptionKey> DemoLockApp::pairAdditional(PairingPhoneCentral& phone)
{
    using platform::BluetoothAttResult::success;
    // This computer's public key and its key's salt, read as a fob's would be.
    if (phone.command(ControlPoint::readFob).result != success) {
        return std::nullopt;
    }
    QByteArray computerKey(1, EllipticCurve::publicKeyHeader);
    for (int part = 0; part < 4; ++part) {
        computerKey += phone.readData().value;
    }
    if (phone.command(ControlPoint::readSalt).result != success) {
        return std::nullopt;
    }
    const PairingPhoneCentral::Answer salt = phone.readData();
    // The service's side of this computer's key: the pairing key it gave when the key was registered.
    const QJsonObject pairingKey = post(QStringLiteral("/api/initiate-pair"),
        { { QStringLiteral("loginId"), m_loginId->uuidString() }, { QStringLiteral("keyId"), m_serialNumber->text() },
            { QStringLiteral("isFirstTime"), false } });
    const std::optional<EllipticCurve> servicePair = EllipticCurve::fromPrivateKey(
        QByteArray::fromBase64(pairingKey.value(QStringLiteral("privKey")).toString().toLatin1()));
    const std::optional<EncryptionKey> shared
        = servicePair && salt.result == success ? servicePair->deriveKey(computerKey, Salt(salt.value)) : std::nullopt;
    if (!shared) {
        return std::nullopt;
    }
    return phone.pairAdditional(*shared);
}

void DemoLockApp::serve()
{
    const KeyLockId keyLockId = KeyLockId::make(*m_lockId, *m_serialNumber);
    m_central = std::make_unique<SimulatedPhoneCentral>(
        m_bluez, m_device, QList<SimulatedPhoneCentral::Pairing> { { keyLockId, *m_key } });
    connect(m_central.get(), &SimulatedPhoneCentral::commandReceived, this, [this, keyLockId] {
        if (m_stage == Stage::subscribed && !m_central->statuses(keyLockId).isEmpty()) {
            setStage(Stage::connected);
        }
    });
    m_central->subscribe(m_lockName);
    setStage(Stage::subscribed);
}

QJsonObject DemoLockApp::post(const QString& path, const QJsonObject& body)
{
    QUrl url = m_service;
    url.setPath(path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(ServiceTimeoutMs);
    QNetworkReply* reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec();
    reply->deleteLater();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    return answer.value(QStringLiteral("status")).toInt(-1) == 0 ? answer : QJsonObject();
}

} // namespace quillmar::test
