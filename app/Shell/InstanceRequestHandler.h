#pragma once

#include <functional>

#include <QString>

#include "app/KeyAuth/AppIntentServices.h"

namespace quillmar {

// Answers what a later start of the program asks of the running instance: "show" brings the main
// window forward, "turn-off" runs the turn-off action and answers its dialog, "turn-on" shows the
// window and runs the turn-on action. Anything else is logged and ignored.
class InstanceRequestHandler {
public:
    InstanceRequestHandler(AppIntentServices services, std::function<void()> showMainWindow);

    QString handle(const QString& request) const;

private:
    AppIntentServices m_services;
    std::function<void()> m_showMainWindow;
};

} // namespace quillmar
