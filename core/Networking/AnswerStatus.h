#pragma once

#include <QByteArrayView>

namespace quillmar {

// The status envelope of an answer, read without building the answer's tree. A download answer is
// tens of megabytes, and its records' decoder parses it anyway: parsing it a second time only to
// read "status" doubled the cost of opening a vault.
class AnswerStatus {
public:
    // True when the answer is a JSON object with exactly one top-level "status", written as the plain
    // number 0. Nested objects, arrays and strings are stepped over whole, so a "status" inside them
    // never counts. False whenever only a full parse can tell (another spelling or value, an escape
    // in a top-level key, text that does not scan as an object): the caller then decodes the envelope
    // in full. The members after "status" are not checked beyond their nesting; a malformed answer
    // still fails when its records are decoded.
    static bool isPlainSuccess(QByteArrayView body);
};

} // namespace quillmar
