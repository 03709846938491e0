#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QJsonArray>

#include "base/QMLogger.h"
#include "core/Foundation/FailableDecodable.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "platform/Keychain/KeychainError.h"

namespace quillmar {

namespace platform {
class Keychain;
} // namespace platform

template <typename T> inline constexpr bool isQList = false;
template <typename E> inline constexpr bool isQList<QList<E>> = true;

// Byte-level access to one item of the keychain it is given. The typed layer is KeychainStorage.
class KeychainStorageBase {
public:
    const KeychainStorageKey& key() const { return m_key; }

protected:
    KeychainStorageBase(std::shared_ptr<platform::Keychain> keychain, KeychainStorageKey key);

    // The item's bytes or nothing; throws KeychainError.
    std::optional<QByteArray> readData() const;
    // Stores the bytes, or deletes the item for nothing; throws KeychainError.
    void storeData(const std::optional<QByteArray>& data) const;

    // A stored element as this version writes it back, or nothing when this version cannot read it.
    using Reread = std::function<std::optional<QJsonValue>(const QJsonValue&)>;
    // `written` merged with the stored array, so that a list edited by a version that cannot read all
    // of it loses nothing: the elements `reread` refuses are put back where they were, and, where the
    // key names the elements' identity, a written element takes the keys that its stored self holds
    // and this version does not write. A refused element with the identity of a written one is what
    // that element replaces: it takes the refused one's place instead of being kept beside it.
    QByteArray keepingUnread(
        const QJsonArray& written, const std::optional<QByteArray>& stored, const Reread& reread) const;

    void logSetFailure(const std::exception& error) const;

public:
    // The report of a first read that failed (fault level) or found JSON that does not decode (error
    // level); also for a holder that makes that read itself, off the main thread.
    void logInitFailure(LogLevel level, const std::exception& error) const;

private:
    std::shared_ptr<platform::Keychain> m_keychain;
    KeychainStorageKey m_key;
};

// A value kept in one keychain item as JSON: the item is the only state, so two storages with the
// same key see the same value. Reading decodes the item, writing encodes and stores it, and writing
// nothing deletes it.
//
// A declared initial value is the default written once when the item is missing; data already
// stored is never replaced by it, even when it no longer decodes as `T` (it is reported instead,
// and stays for a later version to read). A list is decoded element by element, so one malformed
// element costs only itself: reading leaves it out, and every write puts it back unchanged in its
// place, so that a later version that can read it still finds it; with the key's element identity,
// an element read keeps the keys this version does not know (KeychainStorageBase::keepingUnread).
template <typename T> class KeychainStorage : public KeychainStorageBase {
public:
    // A storage without an initial value: building it does not touch the keychain.
    KeychainStorage(std::shared_ptr<platform::Keychain> keychain, KeychainStorageKey key)
        : KeychainStorageBase(std::move(keychain), std::move(key))
    {
    }

    KeychainStorage(std::shared_ptr<platform::Keychain> keychain, std::optional<T> initialValue, KeychainStorageKey key)
        : KeychainStorageBase(std::move(keychain), std::move(key))
    {
        if (initialValue) {
            initialise(*initialValue);
        }
    }

    // The stored value; nothing when there is no item, it cannot be read or it does not decode.
    std::optional<T> value() const
    {
        try {
            return read();
        } catch (const platform::KeychainError&) {
            return std::nullopt;
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }

    // The stored value or nothing when there is no item; throws KeychainError or DecodingError.
    std::optional<T> read() const
    {
        const std::optional<QByteArray> data = readData();
        if (!data) {
            return std::nullopt;
        }
        return decode(*data);
    }

    // Stores `newValue`, or deletes the item for nothing. A failure is logged and thrown, so that a
    // caller that can act on it does; callers that cannot must still catch it. Storing a list reads
    // the item first to keep its undecodable elements; when that read fails nothing is written.
    void set(const std::optional<T>& newValue) const
    {
        try {
            std::optional<QByteArray> stored;
            if (isQList<T> && newValue) {
                stored = readData();
            }
            write(newValue, stored);
        } catch (const std::exception& error) {
            logSetFailure(error);
            throw;
        }
    }

    // Stores bytes the caller encoded as `T` itself, where a value is large enough for a writer of its
    // own to pay (they must read back through `decode` as that value). A failure is logged and thrown
    // as `set` does. Not for lists, whose writes keep the stored undecodable elements.
    void setEncoded(const QByteArray& data) const requires(!isQList<T>)
    {
        try {
            storeData(data);
        } catch (const std::exception& error) {
            logSetFailure(error);
            throw;
        }
    }

    // A list as `set` writes it, made where its elements live, for `setEncodedList` to store on
    // another thread.
    static QJsonArray encodeList(const T& value) requires isQList<T> { return json::encode(value).toArray(); }
    // Stores a list `encodeList` made, as `set` stores the list: the item is read first to keep its
    // undecodable elements, and nothing is written when that read fails. Touches the keychain only, so
    // that the keychain's round trips (which a keyring that rewrites its whole file on each write makes
    // long) may be taken on a worker thread. A failure is logged and thrown as `set` does.
    void setEncodedList(const QJsonArray& written) const requires isQList<T>
    {
        try {
            const std::optional<QByteArray> stored = readData();
            storeData(keepingUnread(written, stored, &rereadElement));
        } catch (const std::exception& error) {
            logSetFailure(error);
            throw;
        }
    }

    // Reads the value, lets `change` edit it (an `std::optional<T>&`) and writes the whole value back,
    // also when nothing changed. When the read fails nothing is written: saving a default over data
    // that could not be read would lose it. Not atomic: holders serialise their own accesses.
    template <typename Change> void mutate(Change&& change) const
    {
        std::optional<QByteArray> stored;
        std::optional<T> current;
        try {
            stored = readData();
            if (stored) {
                current = decode(*stored);
            }
        } catch (const std::exception& error) {
            logSetFailure(error);
            throw;
        }
        std::forward<Change>(change)(current);
        try {
            write(current, stored);
        } catch (const std::exception& error) {
            logSetFailure(error);
            throw;
        }
    }

    static T decode(const QByteArray& data)
    {
        if constexpr (isQList<T>) {
            return decodeDroppingFailures<typename T::value_type>(json::parse(data));
        } else {
            return json::decodeFromBytes<T>(data);
        }
    }

private:
    // A stored list element as this version writes it back, or nothing when it cannot read it.
    static std::optional<QJsonValue> rereadElement(const QJsonValue& element) requires isQList<T>
    {
        try {
            return json::encode(json::decode<typename T::value_type>(element));
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }

    // Stores `newValue` over the item's `stored` bytes (only a list looks at them).
    void write(const std::optional<T>& newValue, const std::optional<QByteArray>& stored) const
    {
        if (!newValue) {
            storeData(std::nullopt);
        } else if constexpr (isQList<T>) {
            storeData(keepingUnread(encodeList(*newValue), stored, &rereadElement));
        } else {
            storeData(json::encodeToBytes(*newValue));
        }
    }

    void initialise(const T& initialValue) const
    {
        std::optional<QByteArray> data;
        try {
            data = readData();
        } catch (const std::exception& error) {
            logInitFailure(LogLevel::Fault, error);
            return;
        }
        if (data) {
            try {
                decode(*data);
            } catch (const DecodingError& error) {
                logInitFailure(LogLevel::Error, error);
            }
            return;
        }
        try {
            storeData(json::encodeToBytes(initialValue));
        } catch (const std::exception& error) {
            logInitFailure(LogLevel::Fault, error);
        }
    }
};

} // namespace quillmar
