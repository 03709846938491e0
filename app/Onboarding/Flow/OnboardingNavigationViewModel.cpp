#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"

#include "app/KeyAuth/DiscoveredDevice.h"
#include "core/Account/User.h"
#include "core/Analytics/AppTracking.h"
#include "core/KeyDevices/Key.h"

namespace quillmar {

namespace onboarding_detail {

using Destination = OnboardingNavigationViewModel::Destination;

// Users compare by id, keys by their serial number's text in any letter case.
bool sameUser(const std::shared_ptr<User>& a, const std::shared_ptr<User>& b)
{
    if (!a || !b)
        return a == b;
    return a->id() == b->id();
}

// A device found twice (a second scan, a record replacing another) is still the same device.
bool sameDevice(const std::shared_ptr<DiscoveredDevice>& a, const std::shared_ptr<DiscoveredDevice>& b)
{
    if (!a || !b)
        return a == b;
    return a->id() == b->id();
}

bool sameKey(const std::shared_ptr<Key>& a, const std::shared_ptr<Key>& b)
{
    if (!a || !b)
        return a == b;
    return a->serialNumber().text().compare(b->serialNumber().text(), Qt::CaseInsensitive) == 0;
}

bool equalPayloads(const Destination::Password& a, const Destination::Password& b)
{
    return a.email == b.email;
}
bool equalPayloads(const Destination::ConfirmEmail& a, const Destination::ConfirmEmail& b)
{
    return a.email == b.email && a.password == b.password;
}
bool equalPayloads(const Destination::RegisterUser& a, const Destination::RegisterUser& b)
{
    return a.email == b.email;
}
bool equalPayloads(const Destination::ChooseKeyType& a, const Destination::ChooseKeyType& b)
{
    return a.login == b.login;
}
bool equalPayloads(const Destination::AddAccount&, const Destination::AddAccount&)
{
    return true;
}
bool equalPayloads(const Destination::DownloadLockApp& a, const Destination::DownloadLockApp& b)
{
    return a.login == b.login;
}
bool equalPayloads(const Destination::ConfirmRecoveryCode& a, const Destination::ConfirmRecoveryCode& b)
{
    return a.login == b.login && a.publicKey == b.publicKey;
}
bool equalPayloads(const Destination::PairingWithLock& a, const Destination::PairingWithLock& b)
{
    return a.login == b.login && a.lockId == b.lockId;
}
bool equalPayloads(const Destination::FobInstruction& a, const Destination::FobInstruction& b)
{
    return a.login == b.login;
}
bool equalPayloads(const Destination::KeySearching& a, const Destination::KeySearching& b)
{
    return a.login == b.login && a.isQuillmarGo == b.isQuillmarGo;
}
bool equalPayloads(const Destination::PairingWithFob& a, const Destination::PairingWithFob& b)
{
    return a.login == b.login && sameDevice(a.device, b.device);
}
bool equalPayloads(const Destination::ConfirmRecoveryCodeWithKey& a, const Destination::ConfirmRecoveryCodeWithKey& b)
{
    return sameKey(a.key, b.key) && a.login == b.login && sameUser(a.user, b.user) && a.publicKey == b.publicKey
        && a.isFirstTime == b.isFirstTime;
}

struct PayloadHasher {
    size_t seed;
    size_t operator()(const Destination::Password& p) const { return qHashMulti(seed, p.email); }
    size_t operator()(const Destination::ConfirmEmail& p) const { return qHashMulti(seed, p.email, p.password); }
    size_t operator()(const Destination::RegisterUser& p) const { return qHashMulti(seed, p.email); }
    size_t operator()(const Destination::ChooseKeyType& p) const { return qHashMulti(seed, p.login); }
    size_t operator()(const Destination::AddAccount&) const { return seed; }
    size_t operator()(const Destination::DownloadLockApp& p) const { return qHashMulti(seed, p.login); }
    size_t operator()(const Destination::ConfirmRecoveryCode& p) const
    {
        return qHashMulti(seed, p.login, p.publicKey);
    }
    size_t operator()(const Destination::PairingWithLock& p) const { return qHashMulti(seed, p.login, p.lockId); }
    size_t operator()(const Destination::FobInstruction& p) const { return qHashMulti(seed, p.login); }
    size_t operator()(const Destination::KeySearching& p) const { return qHashMulti(seed, p.login, p.isQuillmarGo); }
    size_t operator()(const Destination::PairingWithFob& p) const
    {
        const size_t hash = qHashMulti(seed, p.login);
        return p.device ? qHashMulti(hash, p.device->id()) : qHashMulti(hash, 0);
    }
    size_t operator()(const Destination::ConfirmRecoveryCodeWithKey& p) const
    {
        // The serial number's bytes do not depend on the letter case of its text, so keys that
        // compare equal hash alike.
        const QByteArray serial = p.key ? p.key->serialNumber().data() : QByteArray();
        const std::optional<UserId> userId = p.user ? std::optional(p.user->id()) : std::nullopt;
        size_t hash = qHashMulti(seed, serial, p.login);
        hash = userId ? qHashMulti(hash, *userId) : qHashMulti(hash, 0);
        return qHashMulti(hash, p.publicKey, p.isFirstTime);
    }
};

struct CaseInfo {
    const char16_t* name;
    std::optional<PageEvent> pageEvent;
};

// Indexed by the payload's position in declaration order.
const CaseInfo destinationCases[] = {
    { u"password", std::nullopt },
    { u"confirmEmail", PageEvent::confirmEmail },
    { u"registerUser", PageEvent::registerUser },
    { u"chooseKeyType", PageEvent::chooseKeyType },
    { u"addAccount", PageEvent::addAccount },
    { u"downloadLockApp", PageEvent::downloadApp },
    { u"confirmRecoveryCode", PageEvent::enterRecoveryCode },
    { u"pairingWithLock", PageEvent::pairingLock },
    { u"fobInstruction", PageEvent::pairFobInstructions },
    { u"keySearching", PageEvent::fobSearching },
    { u"pairingWithFob", PageEvent::pairingWithFob },
    { u"confirmRecoveryCodeWithKey", PageEvent::confirmRecoveryCode },
};
static_assert(std::size(destinationCases) == std::variant_size_v<Destination::Payload>);

} // namespace onboarding_detail

QString OnboardingNavigationViewModel::Destination::caseName() const
{
    return QString::fromUtf16(onboarding_detail::destinationCases[index()].name);
}

std::optional<PageEvent> OnboardingNavigationViewModel::Destination::pageEvent() const
{
    return onboarding_detail::destinationCases[index()].pageEvent;
}

void OnboardingNavigationViewModel::Destination::logPageView(AppTracking& tracker) const
{
    if (const auto event = pageEvent())
        tracker.logPageView(*event);
}

bool operator==(
    const OnboardingNavigationViewModel::Destination& a, const OnboardingNavigationViewModel::Destination& b)
{
    if (a.m_payload.index() != b.m_payload.index())
        return false;
    return std::visit(
        [&b](const auto& left) {
            using P = std::decay_t<decltype(left)>;
            return onboarding_detail::equalPayloads(left, std::get<P>(b.m_payload));
        },
        a.m_payload);
}

size_t qHash(const OnboardingNavigationViewModel::Destination& destination, size_t seed) noexcept
{
    const size_t withCase = qHashMulti(seed, destination.index());
    return std::visit(onboarding_detail::PayloadHasher { withCase }, destination.payload());
}

QDebug operator<<(QDebug debug, const OnboardingNavigationViewModel::Destination& destination)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Destination." << destination.caseName();
    using D = OnboardingNavigationViewModel::Destination;
    if (const auto* p = destination.as<D::Password>())
        debug << "(" << p->email << ")";
    else if (const auto* c = destination.as<D::ConfirmEmail>())
        debug << "(" << c->email << ")";
    else if (const auto* r = destination.as<D::RegisterUser>())
        debug << "(" << r->email << ")";
    return debug;
}

OnboardingNavigationViewModel::OnboardingNavigationViewModel(
    OnboardingType onboardingType, std::shared_ptr<AppTracking> tracker, QObject* parent)
    : QObject(parent)
    , m_onboardingType(std::move(onboardingType))
    , m_tracker(std::move(tracker))
{
}

OnboardingNavigationViewModel::~OnboardingNavigationViewModel() = default;

void OnboardingNavigationViewModel::push(const Destination& destination)
{
    m_path.append(QVariant::fromValue(destination));
    Q_EMIT pathChanged();
    if (m_tracker)
        destination.logPageView(*m_tracker);
}

void OnboardingNavigationViewModel::pushValue(const QVariant& value)
{
    m_path.append(value);
    Q_EMIT pathChanged();
}

void OnboardingNavigationViewModel::showConfirmRecoveryCodeWithKey(std::shared_ptr<Key> key, const LoginResponse& login,
    std::shared_ptr<User> user, const PEM::PublicKey& publicKey, bool isFirstTime)
{
    // The recovery code takes the place of the pairing's screens (instructions, search, the pairing
    // itself): that pairing is over, so going back from it leads to the choice of a key, not to a
    // finished pairing screen that would start again.
    const auto isPairingPage = [](const QVariant& value) {
        // The search pushes the device it found as it is.
        if (value.metaType() != QMetaType::fromType<Destination>())
            return true;
        const Destination destination = value.value<Destination>();
        return destination.as<Destination::FobInstruction>() || destination.as<Destination::KeySearching>()
            || destination.as<Destination::PairingWithFob>();
    };
    while (!m_path.isEmpty() && isPairingPage(m_path.last()))
        m_path.removeLast();
    push(Destination::ConfirmRecoveryCodeWithKey { std::move(key), login, std::move(user), publicKey, isFirstTime });
}

void OnboardingNavigationViewModel::resetPath()
{
    m_path.clear();
    Q_EMIT pathChanged();
}

void OnboardingNavigationViewModel::popTwo()
{
    if (m_path.size() <= 2)
        return;
    m_path.resize(m_path.size() - 2);
    Q_EMIT pathChanged();
}

void OnboardingNavigationViewModel::popLast()
{
    if (m_path.isEmpty())
        return;
    m_path.removeLast();
    Q_EMIT pathChanged();
}

} // namespace quillmar
