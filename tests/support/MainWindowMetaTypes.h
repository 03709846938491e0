#pragma once

// Test data rows of the main window's selection; declared once here, as the tests of a folder are
// compiled together.

#include <QMetaType>

#include "app/MainWindow/MainWindowLayout.h"

Q_DECLARE_METATYPE(quillmar::MainWindowLayout::Selection)
