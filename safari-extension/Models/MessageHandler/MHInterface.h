#pragma once

#include <memory>

#include <QJsonValue>
#include <QPointer>
#include <QString>

#include "safari-extension/Models/QMMessageAdapter.h"

namespace quillmar::safari {

class QMBackground;
class QMTabInterface;

// One page message's handler: made with the message, its tab and the reply callback, run once. Work it
// defers holds it (through `shared_from_this`); it never holds the background, which may be gone by then.
class MHInterface : public std::enable_shared_from_this<MHInterface> {
public:
    MHInterface(QPointer<QMBackground> owner, QJsonValue message, std::shared_ptr<QMTabInterface> sender,
        QMMessageAdapter::ResponseCallback reply, QString name)
        : background(std::move(owner))
        , request(std::move(message))
        , tab(std::move(sender))
        , sendResponse(std::move(reply))
        , task(std::move(name))
    {
    }
    virtual ~MHInterface() = default;

    virtual void execute() { }

    QPointer<QMBackground> background;
    QJsonValue request;
    std::shared_ptr<QMTabInterface> tab;
    QMMessageAdapter::ResponseCallback sendResponse;
    QString task;
};

// A handler that does nothing and answers nothing: what a message forwarded to the application
// leaves behind.
class MHDummy : public MHInterface {
public:
    using MHInterface::MHInterface;
};

// The page's "ignore": nothing to do.
class MHIgnore : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override { }
};

} // namespace quillmar::safari
