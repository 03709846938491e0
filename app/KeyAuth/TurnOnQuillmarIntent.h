#pragma once

#include <QString>

#include "app/KeyAuth/AppIntentServices.h"

namespace quillmar {

// "Turn On Quillmar": runs in the application once it has been started or brought forward; announces
// "turnOnQuillmarAtLaunch" and switches the phone keys' unlocking back on, in the shared suite and in
// the running peripheral.
class TurnOnQuillmarIntent {
public:
    static constexpr QStringView Title = u"Turn On Quillmar";

    explicit TurnOnQuillmarIntent(AppIntentServices services);

    void perform() const;

private:
    AppIntentServices m_services;
};

} // namespace quillmar
