#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

#include "platform/SingleInstance/SingleInstance.h"

namespace quillmar::platform {

// The application's well-known name on the session bus. The first start owns it and serves one
// method, `Request(s) -> s`, on one object; a later start calls that method. Only callers of this
// user are answered.
class DBusSingleInstance : public QObject, public SingleInstance, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillmar.Quillmar")

public:
    static constexpr QStringView ServiceName = u"com.quillmar.Quillmar";
    static constexpr QStringView ObjectPath = u"/com/quillmar/Quillmar";

    explicit DBusSingleInstance(QDBusConnection bus, QObject* parent = nullptr);
    ~DBusSingleInstance() override;

    bool claim() override;
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    std::optional<QString> forward(const QString& request) override;

public Q_SLOTS:
    Q_SCRIPTABLE QString Request(const QString& request);

private:
    QDBusConnection m_bus;
    Handler m_handler;
    bool m_claimed = false;
};

} // namespace quillmar::platform
