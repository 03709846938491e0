#pragma once

#include <QTest>

#include "core/Foundation/DecodingError.h"
#include "core/Networking/QMJSONDecoder.h"

// Decodes `json` as the web service's decoder does and checks that it fails with `code` and, when
// `message` is not empty, exactly that description.
template <typename T>
void verifyDecodingFails(const QByteArray& json, quillmar::DecodingErrorCode code, const QString& message)
{
    try {
        quillmar::QMJSONDecoder::decode<T>(json);
        QFAIL("decoded");
    } catch (const quillmar::DecodingError& error) {
        QCOMPARE(error.code(), code);
        if (!message.isEmpty()) {
            QCOMPARE(error.debugDescription(), message);
        }
    }
}
