#pragma once

#include <concepts>
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/QMJSONDecoder.h"

namespace quillmar {

// An error type that reads the web service's status codes: it gives its error for a code it knows.
template <typename E>
concept APIErrorType = std::derived_from<E, Error> && requires(int code)
{
    {
        E::fromRawValue(code)
        } -> std::same_as<std::optional<E>>;
};

// The error type a request reads the service's status codes as, carried at run time so the transport
// (which is not a template) can raise it. An error type that is itself a JSON record is decoded from
// the whole answer instead of being chosen by code.
class ExpectedError {
public:
    template <APIErrorType E> static ExpectedError of()
    {
        ExpectedError expected;
        expected.m_throwForCode = [](int code) {
            if (auto error = E::fromRawValue(code)) {
                throw *error;
            }
        };
        if constexpr (json::DecodableRecord<E>) {
            expected.m_throwDecoded = [](const QByteArray& body) { throw QMJSONDecoder::decode<E>(body); };
        }
        return expected;
    }

    bool isDecodable() const { return m_throwDecoded != nullptr; }

    // Decodes the answer as the error type and throws it (or the decoding failure).
    [[noreturn]] void throwDecoded(const QByteArray& body) const;

    // Throws the type's error for `code` when the type knows it; returns otherwise.
    void throwIfKnown(int code) const { m_throwForCode(code); }

private:
    ExpectedError() = default;

    void (*m_throwForCode)(int code) = nullptr;
    void (*m_throwDecoded)(const QByteArray& body) = nullptr;
};

} // namespace quillmar
