// quillmar-browser-client: speaks the encrypted bridge as a browser extension does, on one connection.
//
//   quillmar-browser-client [--port N] [--origin ORIGIN] [--version V] [--listen] COMMAND...
//
// Commands, run in order after the key exchange:
//   list [DOMAIN|-]              list-vault-objects ("-", nothing or another command: no domains key)
//   get CREDID [USERID]          get-vault-object
//   used CREDID USERID URL       vault-object-used (answers nothing)
//   auth-user USERID             auth-user
//   usernames                    list-suggested-usernames
//   open-app PAGE                open-app (answers nothing)
//   create USERID URL USERNAME PASSWORD
//                                create-vault-object: a login submitted on URL (title: its host)
//   update CREDID USERID URL USERNAME PASSWORD
//                                update-vault-object: that item's new login
//   create-passkey RPID ALGS [ATTESTATION]
//                                create-passkey for a new item of the active account: ALGS a comma list
//                                of es256, rs256, ed25519 or COSE numbers ("rs256,es256"; a list that
//                                starts with "-" goes after "--"), ATTESTATION direct, none, indirect or
//                                enterprise; the reply is checked as a relying party would check it
//   login-passkey                login-with-passkey with the last passkey created in this run (its item
//                                found through list-vault-objects); the assertion is checked
// Checks print one more line: {"check": command, "passed": bool, "problems": [...]}.
// USERID "-" is the first account the key exchange listed.
// Each reply is printed as one line of JSON: {"command", "status", "data"} with "data" opened.
// `--listen` then prints every broadcast until interrupted.
//
//   quillmar-browser-client --legacy [--port N] [--origin ORIGIN] [--version V] [--listen] COMMAND...
//
// The older extensions' plain bridge (port 35627 unless --port; 35734 with --origin
// ws://localhost:35734). Commands, in order, without a key exchange:
//   lock-auth                    lock-auth-request with a fresh nonce
//   paired                       request-paired-quillmars-data
//   send COMMAND [JSON]          any command, JSON its "data"
// Every frame that comes back is printed as it came, one line each. `--listen` then prints every
// frame until the connection closes.
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

#include "tests/support/BrowserClient/BrowserClient.h"
#include "tests/support/BrowserClient/BrowserCrypto.h"
#include "tests/support/BrowserClient/LegacyBrowserClient.h"
#include "tests/support/BrowserClient/WebAuthnCheck.h"

using quillmar::test::BrowserClient;
using quillmar::test::BrowserCrypto;
using quillmar::test::LegacyBrowserClient;
using quillmar::test::WebAuthnCheck;

namespace {

const QStringList Commands { QStringLiteral("list"), QStringLiteral("get"), QStringLiteral("used"),
    QStringLiteral("auth-user"), QStringLiteral("usernames"), QStringLiteral("open-app"), QStringLiteral("create"),
    QStringLiteral("update"), QStringLiteral("create-passkey"), QStringLiteral("login-passkey") };
const QStringList AttestationWords { QStringLiteral("direct"), QStringLiteral("none"), QStringLiteral("indirect"),
    QStringLiteral("enterprise") };

// What a browser sends when a login form was submitted: the page, the login and the form's two fields
// with the values the user typed into them, as the page's form carries them.
QJsonObject submittedLogin(const QString& userId, const QString& url, const QString& username, const QString& password)
{
    const QString host = QUrl::fromUserInput(url).host();
    const QJsonArray fields { QJsonObject { { QStringLiteral("id"), QStringLiteral("username") },
                                  { QStringLiteral("type"), QStringLiteral("email") },
                                  { QStringLiteral("value"), username } },
        QJsonObject { { QStringLiteral("id"), QStringLiteral("password") },
            { QStringLiteral("type"), QStringLiteral("password") }, { QStringLiteral("value"), password } } };
    return QJsonObject { { QStringLiteral("userId"), userId }, { QStringLiteral("title"), host.isEmpty() ? url : host },
        { QStringLiteral("url"), url }, { QStringLiteral("username"), username },
        { QStringLiteral("password"), password }, { QStringLiteral("inputFields"), fields } };
}

void printReply(const QString& command, const BrowserClient::Reply& reply)
{
    QJsonObject line { { QStringLiteral("command"), command }, { QStringLiteral("status"), reply.status } };
    if (reply.data) {
        const QJsonDocument opened = QJsonDocument::fromJson(*reply.data);
        line.insert(
            QStringLiteral("data"), opened.isArray() ? QJsonValue(opened.array()) : QJsonValue(opened.object()));
    }
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

void printFrame(const QJsonObject& frame)
{
    std::printf("%s\n", QJsonDocument(frame).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Prints the outcome of a relying party's check; true when it passed.
bool printCheck(const QString& command, const QStringList& problems)
{
    const QJsonObject line { { QStringLiteral("check"), command }, { QStringLiteral("passed"), problems.isEmpty() },
        { QStringLiteral("problems"), QJsonArray::fromStringList(problems) } };
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return problems.isEmpty();
}

// The passkey made by the last create-passkey of this run, with what finds its item.
struct CreatedPasskey {
    QString rpId;
    WebAuthnCheck::Registration registration;
};

// The item and account holding `passkey`, as the extension finds them: in the credential list for
// its relying party, the record whose passkey has the credential id.
std::optional<std::pair<QString, QString>> itemOf(BrowserClient& client, const CreatedPasskey& passkey)
{
    const std::optional<BrowserClient::Reply> listed = client.request(
        QStringLiteral("list-vault-objects"), QJsonObject { { QStringLiteral("rpId"), passkey.rpId } });
    const QString id = QUuid::fromRfc4122(passkey.registration.credentialId).toString(QUuid::WithoutBraces);
    for (const QJsonValue& record : listed ? listed->json().value(u"credentials").toArray() : QJsonArray {}) {
        for (const QJsonValue& usage : record.toObject().value(u"usages").toArray()) {
            if (usage.toObject().value(u"type").toString() == u"credPasskey"
                && usage.toObject().value(u"id").toString().compare(id, Qt::CaseInsensitive) == 0) {
                return std::pair { record.toObject().value(u"credId").toString(),
                    record.toObject().value(u"userId").toString() };
            }
        }
    }
    return std::nullopt;
}

// A frame that reports a failure: an error envelope's status, or a turned-away extension.
bool failed(const QJsonObject& frame)
{
    return frame.value(QStringLiteral("status")).toInt(0) != 0
        || frame.value(QStringLiteral("command")).toString() == u"update-extension";
}

// Prints what comes back until the peer has been quiet for a moment; the number of failures seen.
int printAnswers(LegacyBrowserClient& client)
{
    int failures = 0;
    client.timeoutMs = 1500;
    for (QList<QJsonObject> frames = client.receive(1); !frames.isEmpty(); frames = client.receive(1)) {
        printFrame(frames.first());
        failures += failed(frames.first()) ? 1 : 0;
    }
    return failures;
}

int runLegacy(
    const QCommandLineParser& parser, quint16 port, const QString& origin, const QString& version, bool listen)
{
    LegacyBrowserClient client(origin);
    if (!client.connectTo(port)) {
        std::fprintf(stderr, "could not connect to port %u\n", unsigned(port));
        return 1;
    }
    const QStringList words = parser.positionalArguments();
    int failures = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString word = words.at(i);
        if (word == u"lock-auth") {
            client.lockAuth(version);
        } else if (word == u"paired") {
            client.send(QStringLiteral("request-paired-quillmars-data"));
        } else if (word == u"send" && i + 1 < words.size()) {
            const QString command = words.at(++i);
            std::optional<QJsonValue> data;
            if (i + 1 < words.size()) {
                QJsonParseError error {};
                const QJsonDocument parsed = QJsonDocument::fromJson(words.at(i + 1).toUtf8(), &error);
                if (error.error == QJsonParseError::NoError) {
                    data = parsed.isArray() ? QJsonValue(parsed.array()) : QJsonValue(parsed.object());
                    ++i;
                }
            }
            client.send(command, data);
        } else {
            std::fprintf(stderr, "unknown command %s\n", qPrintable(word));
            return 2;
        }
        failures += printAnswers(client);
    }
    if (listen) {
        client.timeoutMs = 60000;
        while (client.isConnected()) {
            for (const QJsonObject& frame : client.receive(1)) {
                printFrame(frame);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmar-browser-client"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The encrypted browser bridge, spoken from outside."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port (35727)."), QStringLiteral("N"), QStringLiteral("35727"));
    const QCommandLineOption originOption(QStringLiteral("origin"), QStringLiteral("The Origin header."),
        QStringLiteral("ORIGIN"), QStringLiteral("chrome-extension://quillmardemoextensionabcdefghijk"));
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("Extension version (5.0.0)."),
        QStringLiteral("V"), QStringLiteral("5.0.0"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"), QStringLiteral("Print broadcasts until interrupted."));
    const QCommandLineOption legacyOption(
        QStringLiteral("legacy"), QStringLiteral("The older extensions' plain bridge (port 35627)."));
    parser.addOptions({ portOption, originOption, versionOption, listenOption, legacyOption });
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Commands, see the source's header."));
    parser.process(app);

    if (parser.isSet(legacyOption)) {
        const quint16 port = parser.isSet(portOption) ? quint16(parser.value(portOption).toUInt()) : quint16(35627);
        return runLegacy(
            parser, port, parser.value(originOption), parser.value(versionOption), parser.isSet(listenOption));
    }

    BrowserClient client(parser.value(originOption));
    if (!client.connectTo(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "could not connect to port %s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    const std::optional<BrowserClient::Reply> exchanged = client.exchange(parser.value(versionOption));
    if (!exchanged) {
        std::fprintf(stderr, "no answer to the key exchange\n");
        return 1;
    }
    printReply(QStringLiteral("app-auth-request"), *exchanged);
    if (exchanged->status != 0) {
        return 1;
    }

    const QString firstUserId = exchanged->json()
                                    .value(QStringLiteral("users"))
                                    .toArray()
                                    .first()
                                    .toObject()
                                    .value(QStringLiteral("userId"))
                                    .toString();
    const QStringList words = parser.positionalArguments();
    int failures = 0;
    std::optional<CreatedPasskey> created;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString word = words.at(i);
        if (word == u"create-passkey" && i + 2 < words.size()) {
            QJsonArray algorithms;
            const QHash<QString, int> names { { QStringLiteral("es256"), -7 }, { QStringLiteral("rs256"), -257 },
                { QStringLiteral("ed25519"), -8 } };
            for (const QString& entry : words.at(i + 2).split(u',')) {
                algorithms.append(names.value(entry.toLower(), entry.toInt()));
            }
            QJsonObject options { { QStringLiteral("supportedAlgorithms"), algorithms },
                { QStringLiteral("rpId"), words.at(i + 1) }, { QStringLiteral("rpName"), words.at(i + 1) },
                { QStringLiteral("userHandle"), QString::fromLatin1(BrowserCrypto::randomBytes(16).toBase64()) },
                { QStringLiteral("username"), QString(QStringLiteral("passkey@") + words.at(i + 1)) },
                { QStringLiteral("origin"), QString(QStringLiteral("https://") + words.at(i + 1)) },
                { QStringLiteral("clientDataHash"), QString::fromLatin1(BrowserCrypto::randomBytes(32).toBase64()) } };
            i += 2;
            if (i + 1 < words.size() && AttestationWords.contains(words.at(i + 1))) {
                options.insert(QStringLiteral("attestation"), words.at(++i));
            }
            const std::optional<BrowserClient::Reply> reply = client.request(QStringLiteral("create-passkey"), options);
            if (!reply || reply->status != 0) {
                reply ? printReply(QStringLiteral("create-passkey"), *reply)
                      : void(std::fprintf(stderr, "no answer\n"));
                ++failures;
                continue;
            }
            printReply(QStringLiteral("create-passkey"), *reply);
            failures += printCheck(QStringLiteral("create-passkey"), WebAuthnCheck::attestation(options, reply->json()))
                ? 0
                : 1;
            created = CreatedPasskey { options.value(u"rpId").toString(),
                WebAuthnCheck::registration(options, reply->json()) };
            continue;
        }
        if (word == u"login-passkey") {
            const auto item = created ? itemOf(client, *created) : std::nullopt;
            if (!item) {
                std::fprintf(stderr, "login-passkey: no passkey created in this run, or its item is not listed\n");
                ++failures;
                continue;
            }
            const QJsonObject request { { QStringLiteral("rpId"), created->rpId },
                { QStringLiteral("clientDataHash"), QString::fromLatin1(BrowserCrypto::randomBytes(32).toBase64()) },
                { QStringLiteral("credId"), item->first }, { QStringLiteral("userId"), item->second } };
            const std::optional<BrowserClient::Reply> reply
                = client.request(QStringLiteral("login-with-passkey"), request);
            if (!reply || reply->status != 0) {
                reply ? printReply(QStringLiteral("login-with-passkey"), *reply)
                      : void(std::fprintf(stderr, "no answer\n"));
                ++failures;
                continue;
            }
            printReply(QStringLiteral("login-with-passkey"), *reply);
            failures += printCheck(QStringLiteral("login-with-passkey"),
                            WebAuthnCheck::assertion(request, reply->json(), created->registration))
                ? 0
                : 1;
            continue;
        }
        const auto argument
            = [&](qsizetype offset) { return i + offset < words.size() ? words.at(i + offset) : QString(); };
        const auto account
            = [&](qsizetype offset) { return argument(offset) == u"-" ? firstUserId : argument(offset); };
        QString command;
        QJsonObject payload;
        qsizetype used = 0;
        bool answers = true;
        if (word == u"list") {
            command = QStringLiteral("list-vault-objects");
            // "list usernames" lists everything and then asks for the usernames: a command's name is
            // never taken for a domain.
            const QString domain = Commands.contains(argument(1)) ? QString() : argument(1);
            if (!domain.isEmpty() && domain != u"-") {
                payload.insert(QStringLiteral("domains"), QJsonArray { domain });
            }
            used = domain.isEmpty() ? 0 : 1;
        } else if (word == u"get") {
            command = QStringLiteral("get-vault-object");
            payload.insert(QStringLiteral("credId"), argument(1));
            used = 1;
            if (QUuid::fromString(argument(2)).isNull() == false) {
                payload.insert(QStringLiteral("userId"), argument(2));
                used = 2;
            }
        } else if (word == u"used") {
            command = QStringLiteral("vault-object-used");
            payload
                = QJsonObject { { QStringLiteral("credId"), argument(1) }, { QStringLiteral("userId"), argument(2) },
                      { QStringLiteral("url"), argument(3) }, { QStringLiteral("browser"), QStringLiteral("Chrome") } };
            used = 3;
            answers = false;
        } else if (word == u"auth-user") {
            command = QStringLiteral("auth-user");
            payload.insert(QStringLiteral("userId"), argument(1));
            used = 1;
        } else if (word == u"usernames") {
            command = QStringLiteral("list-suggested-usernames");
        } else if (word == u"open-app") {
            command = QStringLiteral("open-app");
            payload.insert(QStringLiteral("page"), argument(1));
            used = 1;
            answers = false;
        } else if (word == u"create") {
            command = QStringLiteral("create-vault-object");
            payload = submittedLogin(account(1), argument(2), argument(3), argument(4));
            used = 4;
        } else if (word == u"update") {
            command = QStringLiteral("update-vault-object");
            payload = submittedLogin(account(2), argument(3), argument(4), argument(5));
            payload.insert(QStringLiteral("credId"), argument(1));
            used = 5;
        } else {
            std::fprintf(stderr, "unknown command %s\n", qPrintable(word));
            return 2;
        }
        if (i + used >= words.size()) {
            std::fprintf(stderr, "%s needs more arguments\n", qPrintable(word));
            return 2;
        }
        i += used;
        if (!answers) {
            // Nothing comes back on success; an error envelope would, so wait a little for one.
            client.timeoutMs = 1500;
        }
        const std::optional<BrowserClient::Reply> reply = client.request(command, payload);
        client.timeoutMs = 10000;
        if (!reply) {
            if (answers) {
                std::fprintf(stderr, "%s: no answer\n", qPrintable(command));
                ++failures;
            } else {
                printReply(command, BrowserClient::Reply {});
            }
            continue;
        }
        printReply(command, *reply);
        failures += reply->status == 0 ? 0 : 1;
    }

    if (parser.isSet(listenOption)) {
        while (client.isConnected()) {
            client.waitForBroadcast(60000);
            for (const BrowserClient::Reply& broadcast : client.takeBroadcasts()) {
                printReply(broadcast.envelope.value(QStringLiteral("command")).toString(), broadcast);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
