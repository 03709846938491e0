#pragma once

#include <QStringList>

namespace quillmar {

// The program's command line: `--demo` runs against fakes (the platform factories choose the
// simulated radio), `--quit-after-first-paint` exits once the main window has been drawn.
struct LaunchOptions {
    bool demo = false;
    bool quitAfterFirstPaint = false;

    // Unknown arguments are left to Qt and the platform.
    static LaunchOptions parse(const QStringList& arguments);
};

} // namespace quillmar
