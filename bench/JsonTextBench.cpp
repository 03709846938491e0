// How long a JSON text of strings that open with U+FEFF takes to read, against the same text with
// plain strings of the same size, each at the largest size its reader takes:
//
//   a login answer (1 MiB):            decoded as the login's answer, through the web service's decoder
//   a vault status answer (12 MiB):    the same, as the status answer; strings of a mark and four
//                                      characters, the smallest that fit the decoder's tree budget at
//                                      this size
//   a JSON import file (16 MiB):       read by the import as the user's file, which it then refuses
//                                      (a list of strings is no export)
//
// Each text opens with the answer's own members, then a list of such strings up to the size. The goal
// of each row is the plain text's order: the marked text takes at most five times the plain one's time
// (medians of several reads). A mark that opens a string is written as an escape for Qt's reader to
// keep it, and Qt builds a string with an escape in it a character at a time where it copies a plain
// one whole: for a text of nothing but strings of one to five characters, the worst case, that is a
// few times the plain cost, but it grows with the text's size alone, never with the marks' count
// times the size. A row whose plain time could not be taken, or whose texts were read to different
// ends, prints "not judged". Build in Release for figures that mean anything.
//
//   JsonTextBench [--runs N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "app/ImportExport/ImportPasswordViewModel.h"
#include "app/ImportExport/PasswordImporter.h"
#include "base/Error.h"
#include "bench/BenchSupport.h"
#include "core/Account/AuthenticationRecords.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/VaultWeb/VaultRequests.h"
#include "core/VaultWeb/VaultWebMessages.h"

using namespace quillmar;

namespace {

constexpr qint64 MiB = qint64(1) << 20;

// `head`, then `unit` (which ends in a comma) as often as fits before `tail` within `size`, the last
// comma dropped, blanks filling what is left.
QByteArray text(const QByteArray& head, const QByteArray& unit, const QByteArray& tail, qint64 size)
{
    const qint64 units = (size - head.size() - tail.size()) / unit.size();
    QByteArray whole = head + unit.repeated(qsizetype(units));
    whole.chop(1);
    whole += tail;
    whole += QByteArray(qsizetype(size - whole.size()), ' ');
    return whole;
}

struct Row {
    const char* name;
    QByteArray head;
    // One string and its comma; the marked one opens with U+FEFF where the plain one has three letters.
    QByteArray plainUnit;
    QByteArray tail;
    qint64 size;
    // Reads the text as its reader does; "ok", or the error's text.
    std::function<QString(const QByteArray&)> read;
};

template <typename Answer> QString decoded(const QByteArray& bytes)
{
    try {
        const Answer answer = QMJSONDecoder::decode<Answer>(bytes);
        Q_UNUSED(answer);
        return QStringLiteral("ok");
    } catch (const Error& error) {
        return error.userMessage();
    }
}

QString imported(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        return QStringLiteral("the file could not be written");
    }
    file.close();
    try {
        ImportPasswordViewModel::readPasswordFile(
            path, ImportPasswordViewModel::PasswordFileType::quillmarJSON, QDateTime::currentDateTimeUtc());
        return QStringLiteral("ok");
    } catch (const Error& error) {
        return error.userMessage();
    }
}

struct Timed {
    double medianMs = -1;
    QString outcome;
};

Timed timed(const Row& row, const QByteArray& bytes, int runs)
{
    std::vector<double> times;
    Timed result;
    for (int run = 0; run < runs; ++run) {
        const auto started = std::chrono::steady_clock::now();
        result.outcome = row.read(bytes);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    result.medianMs = benchMedian(times);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int runs = 5;
    if (const qsizetype at = application.arguments().indexOf(u"--runs"_qs);
        at >= 0 && at + 1 < application.arguments().size()) {
        runs = std::max(1, application.arguments().at(at + 1).toInt());
    }
    const QTemporaryDir directory;
    if (!directory.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    const QString importPath = directory.filePath(u"import.json"_qs);
    const QByteArray loginFields = R"({"status":0,"email":"ann@example.com","name":"Ann",)"
                                   R"("loginId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b",)"
                                   R"("userId":"1b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","a":[)";
    const QList<Row> rows {
        { "login answer", loginFields, R"("abc",)", "]}", requestAnswerSizeLimit<LoginRequest>(),
            decoded<LoginRequest::Response> },
        { "vault status answer", R"({"status":0,"vaultStates":[],"a":[)", R"("abcdefg",)", "]}",
            requestAnswerSizeLimit<VaultStatusRequest>(), decoded<VaultStatusRequest::Response> },
        { "JSON import file", "[", R"("abc",)", "]", PasswordImporter::MaxJsonFileBytes,
            [&importPath](const QByteArray& bytes) { return imported(importPath, bytes); } },
    };

    std::printf("%-22s %8s %10s %10s %10s  %s\n", "text", "MiB", "plain ms", "marked ms", "goal ms", "outcome");
    int missed = 0;
    for (const Row& row : rows) {
        QByteArray markedUnit = row.plainUnit;
        markedUnit.replace(1, 3, "\xEF\xBB\xBF");
        const Timed plain = timed(row, text(row.head, row.plainUnit, row.tail, row.size), runs);
        const Timed marked = timed(row, text(row.head, markedUnit, row.tail, row.size), runs);
        const bool judged = plain.medianMs > 0 && plain.outcome == marked.outcome;
        const double goalMs = 5 * plain.medianMs;
        const bool met = judged && marked.medianMs <= goalMs;
        missed += int(judged && !met);
        std::printf("%-22s %8.1f %10.1f %10.1f %10.1f  %s: %s", row.name, double(row.size) / double(MiB),
            plain.medianMs, marked.medianMs, goalMs, judged ? (met ? "met" : "MISSED") : "not judged",
            qPrintable(marked.outcome));
        if (plain.outcome != marked.outcome) {
            std::printf(" (plain: %s)", qPrintable(plain.outcome));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return missed == 0 ? 0 : 1;
}
