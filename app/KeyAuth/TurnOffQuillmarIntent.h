#pragma once

#include <QString>
#include <QStringView>

namespace quillmar {

class KeyAuthPeripheralManagerProtocol;
class SharedSuiteFlags;

// The desktop action that switches every phone key off for this computer. A running manager takes
// the switch itself (it writes the shared flag, tells the screens and asks connected phones again);
// without one the shared flag alone is written, and the manager reads it when it starts.
class TurnOffQuillmarIntent {
public:
    static constexpr QStringView title = u"Turn Off Quillmar";
    static constexpr QStringView dialog = u"Okay, Quillmar is off";

    // Returns the dialog to show.
    static QString perform(SharedSuiteFlags& flags, KeyAuthPeripheralManagerProtocol* running);
};

} // namespace quillmar
