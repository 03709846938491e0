#include "platform/Settings/SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "com.quillmar.quillmarGo.Settings")
