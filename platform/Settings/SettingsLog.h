#pragma once

#include <QLoggingCategory>

// The platform layer sits below QMLogger, so it logs through a Qt category under the same subsystem.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
