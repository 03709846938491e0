#pragma once

#include <functional>

namespace quillmar::test {

// The first argument of an executable re-launched inside the keyring session; a test that starts
// more processes inside the session passes it first.
inline constexpr char InsideThrowawayKeyringFlag[] = "--inside-throwaway-keyring";

// Runs `body` inside a private D-Bus session with a throwaway, unlocked GNOME keyring, for tests that
// need a real Secret Service. The test executable's main calls it: the first call re-launches the
// executable under dbus-run-session with its own data and runtime folders (the user's keyrings are
// never touched), and the re-launched process runs `body`. Returns the exit code for main; 77 (a
// skipped test) with a message when dbus-run-session or gnome-keyring-daemon is missing or fails.
int runInThrowawayKeyring(int argc, char** argv, const std::function<int(int argc, char** argv)>& body);

} // namespace quillmar::test
