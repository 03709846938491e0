#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Small operations on bytes, fixed-width integers and bits from which the digests, checksums, HMAC
// and PBKDF2 are built. All are pure functions, usable from any thread.
namespace quillmar {

enum class Bit { Zero, One };

constexpr Bit inverted(Bit bit)
{
    return bit == Bit::Zero ? Bit::One : Bit::Zero;
}

namespace Bytes {

// The bytes a hex text spells. An optional lower-case "0x" prefix is skipped; any character that
// is no hex digit gives an empty array; a lone final digit becomes a byte of its own value.
QByteArray fromHex(QStringView hex);

// Lower-case hex, two digits per byte, no separators or prefix.
QString toHexString(QByteArrayView bytes);

// Equal bytes, compared in a time that depends only on the lengths, so that a mismatch tells an
// observer nothing of where it lies. For secrets and challenges.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

// Overwrites `size` bytes at `data` with zeros in a way the compiler may not leave out.
void wipe(void* data, qsizetype size);

// Zeroes a secret (a QByteArray or QString that this scope owns alone) when the scope ends, however
// it ends, so that the secret is not left in freed memory.
template <typename Buffer> class WipeOnExit {
public:
    explicit WipeOnExit(Buffer& buffer)
        : m_buffer(buffer)
    {
    }
    ~WipeOnExit()
    {
        if (!m_buffer.isEmpty()) {
            wipe(m_buffer.data(), m_buffer.size() * qsizetype(sizeof(*m_buffer.data())));
        }
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    Buffer& m_buffer;
};

// Upper-case hex cut into groups of `groupLength` digits from the start (the last may be shorter),
// joined with `separator`: the form in which people read and copy bytes.
QString hexadecimalString(QByteArrayView bytes, qsizetype groupLength, QStringView separator);

// Upper-case hex, two digits per byte, no separators: the form shown to people and used as a cache
// file's check value.
QString hexadecimal(QByteArrayView bytes);

// The SHA-1 digest of the bytes as 40 upper-case hex digits.
QString sha1Hexadecimal(QByteArrayView bytes);

// The bytes read as a JSON object or array and written again indented, for display and logs;
// nothing when they are no JSON object or array.
std::optional<QString> prettyJson(const QByteArray& bytes);

// A forgiving reader of typed hex: every run of one or two hex digits (either case), left to right,
// is one byte, and every other character is skipped. Nothing when the text holds no hex digit.
std::optional<QByteArray> hexStringToData(QStringView text);

// Consecutive pieces of `size` bytes (size >= 1); the last holds the remainder.
QList<QByteArray> chunks(QByteArrayView bytes, qsizetype size);

// Groups of 4 (or 8) bytes as words whose first byte is least significant. A trailing partial
// group is read as if the missing high bytes were zero.
QList<std::uint32_t> toUInt32Array(QByteArrayView bytes);
QList<std::uint64_t> toUInt64Array(QByteArrayView bytes);

// The 32-bit word that starts at `fromIndex`, its first byte most significant. Only the bytes that
// are left from the index on are read (at most four); missing low bytes count as zero, and an index
// outside the bytes gives 0.
std::uint32_t bigEndianWord(QByteArrayView bytes, qsizetype fromIndex);

// A plain value loaded from the first bytes, in this machine's byte order; none when there are fewer
// bytes than the value occupies, rather than reading past them.
template <typename T>
requires std::is_trivially_copyable_v<T> std::optional<T> read(QByteArrayView bytes)
{
    if (bytes.size() < qsizetype(sizeof(T))) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

// Byte-wise exclusive or, as long as the shorter input.
QByteArray xorBytes(QByteArrayView a, QByteArrayView b);

// Appends 0x80 and zero bytes so that the length modulo `blockSize` equals
// `blockSize - allowance`; the caller then appends the `allowance`-byte length field.
void bitPadding(QByteArray& data, qsizetype blockSize, qsizetype allowance);

// The element at `index`, or nothing outside the container.
template <typename Container>
auto safeAt(const Container& container, qsizetype index) -> std::optional<std::decay_t<decltype(container[0])>>
{
    if (index < 0 || index >= qsizetype(container.size())) {
        return std::nullopt;
    }
    return container[index];
}

} // namespace Bytes

// Exactly `length` bytes holding `value` big-endian: zero bytes lead when `length` exceeds the
// integer's width, and only the low `length` bytes appear when it is smaller.
template <std::integral T> QByteArray arrayOfBytes(T value, qsizetype length)
{
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    QByteArray result(std::max<qsizetype>(length, 0), '\0');
    for (qsizetype k = 0; k < qsizetype(sizeof(T)) && k < result.size(); ++k) {
        result[result.size() - 1 - k] = char((bits >> (8 * k)) & 0xFF);
    }
    return result;
}

// Rotations by 0 up to the full width; a full-width rotation returns the value.
template <std::unsigned_integral T> constexpr T rotateLeft(T value, int count)
{
    return std::rotl(value, count);
}

template <std::unsigned_integral T> constexpr T rotateRight(T value, int count)
{
    return std::rotr(value, count);
}

// The value with its bit order reversed: bit 0 becomes the top bit.
template <std::unsigned_integral T> constexpr T reversed(T value)
{
    T result = 0;
    for (int i = 0; i < int(sizeof(T) * 8); ++i) {
        result = T(result << 1) | T(value & 1u);
        value >>= 1;
    }
    return result;
}

// The number of steps of `step` (> 0) that cover the distance from `from` to `to`.
template <std::integral T> constexpr T strideCount(T from, T to, T step)
{
    const T distance = to - from;
    return distance / step + (distance % step != 0 ? 1 : 0);
}

// The range of base positions one batch covers. Indices compare by their lower bound.
struct BatchedCollectionIndex {
    qsizetype lowerBound = 0;
    qsizetype upperBound = 0;

    friend bool operator==(const BatchedCollectionIndex& a, const BatchedCollectionIndex& b)
    {
        return a.lowerBound == b.lowerBound;
    }
    friend auto operator<=>(const BatchedCollectionIndex& a, const BatchedCollectionIndex& b)
    {
        return a.lowerBound <=> b.lowerBound;
    }
};

// A read-only view of `base` as consecutive batches of `size` elements; the last batch holds what
// remains and an empty base has no batches. `Base` is a view type with `size()` and `sliced()`
// (QByteArrayView, QStringView, QSpan-like); the base must outlive the view.
template <typename Base> class BatchedCollection {
public:
    BatchedCollection(Base base, qsizetype size)
        : m_base(base)
        , m_size(std::max<qsizetype>(size, 1))
    {
    }

    const Base& base() const { return m_base; }
    qsizetype size() const { return m_size; }

    BatchedCollectionIndex startIndex() const { return indexAt(0); }
    BatchedCollectionIndex endIndex() const { return { m_base.size(), m_base.size() }; }
    BatchedCollectionIndex indexAfter(BatchedCollectionIndex index) const { return indexAt(index.upperBound); }
    Base operator[](BatchedCollectionIndex index) const
    {
        return m_base.sliced(index.lowerBound, index.upperBound - index.lowerBound);
    }
    qsizetype count() const { return m_base.size() / m_size + (m_base.size() % m_size != 0 ? 1 : 0); }

    class iterator {
    public:
        using value_type = Base;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        iterator(const BatchedCollection* owner, BatchedCollectionIndex index)
            : m_owner(owner)
            , m_index(index)
        {
        }
        Base operator*() const { return (*m_owner)[m_index]; }
        iterator& operator++()
        {
            m_index = m_owner->indexAfter(m_index);
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_index == b.m_index; }

    private:
        const BatchedCollection* m_owner = nullptr;
        BatchedCollectionIndex m_index;
    };

    iterator begin() const { return { this, startIndex() }; }
    iterator end() const { return { this, endIndex() }; }

private:
    BatchedCollectionIndex indexAt(qsizetype lower) const { return { lower, std::min(lower + m_size, m_base.size()) }; }

    Base m_base;
    qsizetype m_size;
};

template <typename Base> BatchedCollection<Base> batched(Base base, qsizetype size)
{
    return BatchedCollection<Base>(base, size);
}

} // namespace quillmar
