#pragma once

#include <QString>

namespace quillmar {

class NotificationCenter;

// For the benchmarks: once the vault is loaded, imports the CSV file `path` in the main window as a
// user does (File > Import..., the CSV type, "Select File", the file picked in the dialog) and waits
// for the summary and for the vault's reload with the new items, until the main window's list has
// drawn them. Meanwhile it times the longest stall of this thread's event loop, which the window and
// the browser bridges share (-1 when no shown list could be watched). Then prints one line,
// "Import: <sent> sent of <to send>, <items> items in the vault, summary after <ms> ms, reloaded after
// <ms> ms, longest stall <ms> ms, RSS before <kB> kB, peak RSS during <kB> kB", and quits (exit code
// 1 when the import failed, with its message on standard error). `password` answers the window's gate.
void importThenPrintFiguresAndQuit(const QString& path, const QString& password, NotificationCenter& center);

} // namespace quillmar
