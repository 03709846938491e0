#pragma once

#include <QStringList>

namespace quillmar {

// The program's command line: `--demo` runs against fakes (the platform factories choose the
// simulated radio), `--quit-after-first-paint` exits once the main window has been drawn,
// `--quit-after-vault-loaded` prints the resident size once a vault is loaded and exits, and
// `--memory-keychain` keeps this run's secrets in memory only (for start-up benchmarks, which must
// not count a keyring daemon).
struct LaunchOptions {
    bool demo = false;
    bool quitAfterFirstPaint = false;
    bool quitAfterVaultLoaded = false;
    bool memoryKeychain = false;

    // Unknown arguments are left to Qt and the platform.
    static LaunchOptions parse(const QStringList& arguments);
};

} // namespace quillmar
