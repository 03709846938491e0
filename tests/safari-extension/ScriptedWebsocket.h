#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/Websocket/QMWebsocketInterface.h"
#include "safari-extension/Models/Websocket/QMWebsocketWrapper.h"

namespace quillmar::test {

// A connection attempt the test plays the application's side of: it opens, fails, closes and
// answers when told, and keeps every frame the link wrote.
class ScriptedWebsocket : public QMWebsocketInterface {
public:
    void send(const QString& text) override { written.append(JSONValue::parse(text)); }
    void disconnect(quint16 closeCode) override { closedWith.append(closeCode); }

    void open()
    {
        if (onOpen) {
            onOpen();
        }
    }
    void fail()
    {
        if (onAttemptFailed) {
            onAttemptFailed();
        }
    }
    void close(int code = 1000)
    {
        if (onClose) {
            onClose(QJsonObject { { "reason", "" }, { "code", code } });
        }
    }
    void answer(const QJsonValue& message)
    {
        if (onMessage) {
            onMessage(message);
        }
    }
    QStringList writtenCommands() const
    {
        QStringList commands;
        for (const QJsonValue& frame : written) {
            commands.append(JSONValue::textValue(JSONValue::member(frame, "command")));
        }
        return commands;
    }

    QList<QJsonValue> written;
    QList<quint16> closedWith;
};

// Makes scripted sockets and keeps them (the link owns each; they live as long as the link keeps them).
struct ScriptedSockets {
    QList<ScriptedWebsocket*> made;
    QStringList addresses;

    QMWebsocketWrapper::SocketFactory factory()
    {
        return [this](const QString& host, const QString& port) {
            auto socket = std::make_unique<ScriptedWebsocket>();
            made.append(socket.get());
            addresses.append(host + u':' + port);
            return socket;
        };
    }
    ScriptedWebsocket& last() { return *made.last(); }
};

} // namespace quillmar::test
