#pragma once

#include <QStringList>

namespace quillmar {

// The program's command line: `--demo` runs against fakes (the platform factories choose the
// simulated radio), `--quit-after-first-paint` and `--quit-after-vault-loaded` print the resident
// size once the main window has been drawn or a vault loaded and exit, and
// `--quit-after-list-used` does so once the loaded vault's list was searched, an item starred and the
// list scrolled, `--quit-after-item-edited` once a username was typed into the Add sheet, an item
// deleted and one added, and `--quit-after-import FILE` imports the CSV file once the vault is loaded and
// prints the import's figures. Those three change the vault they run on, so they are taken with
// `--demo` only, whose vault is the fake web service's. `--memory-keychain` keeps this run's secrets in
// memory only (for start-up benchmarks, which must not count a keyring daemon). `--turn-off` and `--turn-on` are the
// desktop entry's two actions: they switch the phone keys' unlocking off (without a window) or on
// (starting or showing the application).
struct LaunchOptions {
    bool demo = false;
    bool quitAfterFirstPaint = false;
    bool quitAfterVaultLoaded = false;
    bool quitAfterListUsed = false;
    bool quitAfterItemEdited = false;
    QString quitAfterImport;
    bool memoryKeychain = false;
    bool turnOff = false;
    bool turnOn = false;
    // Why this start must not go on, for standard error; empty when it may.
    QString refusal;

    // What this start asks of an instance that already runs ("show" unless an action was given).
    QString instanceRequest() const;

    // Unknown arguments are left to Qt and the platform.
    static LaunchOptions parse(const QStringList& arguments);
};

} // namespace quillmar
