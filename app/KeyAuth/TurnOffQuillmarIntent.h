#pragma once

#include <QString>

#include "app/KeyAuth/AppIntentServices.h"

namespace quillmar {

// "Turn Off Quillmar": switches every phone key's unlocking off, without opening a window. The flag
// is written to the shared suite, where the next start reads it, and handed to the running
// peripheral, which acts on it at once.
class TurnOffQuillmarIntent {
public:
    static constexpr QStringView Title = u"Turn Off Quillmar";
    static constexpr QStringView Dialog = u"Okay, Quillmar is off";

    explicit TurnOffQuillmarIntent(AppIntentServices services);

    // The dialog to show; never fails.
    QString perform() const;

private:
    AppIntentServices m_services;
};

} // namespace quillmar
