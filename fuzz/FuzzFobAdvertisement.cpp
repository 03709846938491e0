// A fob's advertisement and its date and time update, as the radio hands them over. The plain
// fields come straight from the input; the enciphered block is the input enciphered under a known
// key, so that what the fob put inside it is fuzzed as well. A date read from a fob, written back
// in the fob's form, reads as the same date.

#include <QtEndian>

#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

namespace {

const qsizetype AdvertisementLength = 23;
const qsizetype BlockLength = 16;
const qsizetype BlockOffset = 3;
const qsizetype DateLength = 6;
const qsizetype DtuRandomOffset = 6;
const qsizetype DtuRandomLength = 8;

// Only `now` is asked for by the date update.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime now)
        : m_now(std::move(now))
    {
    }
    QDateTime now() const override { return m_now; }
    Timer* createTimer(QObject*) override { return nullptr; }

private:
    QDateTime m_now;
};

const EncryptionKey& fobKey()
{
    static const EncryptionKey key(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
    return key;
}

QByteArray encipher(const QByteArray& block)
{
    return fobKey().encrypt(block, EncryptionKey::Padding::None).value().rawValue();
}

void checkDateRoundTrip(QByteArrayView bytes)
{
    const std::optional<QDateTime> date = dateFromManufacturerData(bytes);
    if (!date) {
        return;
    }
    QByteArray written(DateLength, '\0');
    if (writeDateToManufacturerData(*date, written)) {
        fuzz::require(dateFromManufacturerData(written) == date, "a fob date written back reads the same");
    }
}

void readAdvertisement(const QByteArray& input)
{
    if (const auto plain = ManufacturerData::fromData(input)) {
        plain->displayUID();
        plain->description();
        plain->decrypt(fobKey());
    }
    if (input.size() < AdvertisementLength) {
        return;
    }
    // The same fields around a block that deciphers to the input's own bytes.
    QByteArray advertisement = input.left(AdvertisementLength);
    advertisement.replace(BlockOffset, BlockLength, encipher(input.sliced(BlockOffset, BlockLength)));
    if (const auto plain = ManufacturerData::fromData(advertisement)) {
        if (const auto decrypted = plain->decrypt(fobKey())) {
            decrypted->displayUID();
            fuzz::require(decrypted->serialNumber.data().size() == 6, "a fob's serial has six bytes");
        }
    }
}

void runDateUpdate(const QByteArray& input)
{
    if (input.size() < BlockLength + 8) {
        return;
    }
    // Our clock at a moment the input picks, in whole seconds as a fob counts them.
    const qint64 seconds = qFromLittleEndian<qint64>(input.constData() + BlockLength) % (400LL * 366 * 86400);
    const FixedClock clock(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));

    // An answer to our challenge carries its random bytes and any clock the input gives.
    const std::optional<DTU> challenge = DTU::challenge(fobKey());
    fuzz::require(challenge.has_value(), "a challenge can be made");
    QByteArray answer = input.left(BlockLength);
    answer.replace(DtuRandomOffset, DtuRandomLength, challenge->randomData());
    challenge->verify(EncryptedBlock(encipher(answer)), fobKey(), clock);
    challenge->verify(EncryptedBlock(input.left(BlockLength)), fobKey(), clock);

    // Our own answer to a fob's challenge states our clock, which the fob reads back exactly.
    if (const auto ours = DTU::answer(challenge->encryptedData(), fobKey(), clock)) {
        const std::optional<double> drift = challenge->verify(ours->dtuData(), fobKey(), clock);
        fuzz::require(drift == 0.0, "our own answer shows no drift against our clock");
    }
    DTU::answer(input.left(BlockLength), fobKey(), clock);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    readAdvertisement(input);
    checkDateRoundTrip(input);
    runDateUpdate(input);
    return 0;
}
