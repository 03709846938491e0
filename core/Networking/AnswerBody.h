#pragma once

#include <limits>

#include <QByteArray>
#include <QIODevice>

namespace quillmar {

// Room left after an answer's text. The decoder of the largest answer (a vault download) reads in
// place with a parser that may look this far past the text's end; without the room it has to copy
// tens of megabytes first.
inline constexpr qsizetype AnswerBodySlack = 64;

// Gives `body` room for `capacity` bytes. A large answer's room is backed by huge pages where the
// system hands them out on request: a download of tens of megabytes is otherwise thousands of fresh
// pages, each first touch a fault, and on virtual machines such faults are dear.
void reserveAnswerBody(QByteArray& body, qsizetype capacity);

// Everything `device` holds, in a buffer with `AnswerBodySlack` bytes of room after it.
QByteArray readAnswerBody(QIODevice& device);

// Appends what `device` holds now, at most `most` bytes of it, to `body`, keeping `AnswerBodySlack`
// bytes of room after it, for an answer read as it arrives.
void appendAnswerBody(QIODevice& device, QByteArray& body, qint64 most = std::numeric_limits<qint64>::max());

} // namespace quillmar
