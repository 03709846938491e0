#pragma once

#include <functional>

namespace quillmar {

// For the benchmarks: the loaded vault's items edited in the main window's own widgets, as a user
// would, with the figures printed on standard output. The account password is read from the first
// line of the standard input and given at the gate. Once the list shows its items and the window had
// time to go idle, the Add sheet is opened and a known username typed into its username field a
// letter at a time; then the sheet is closed, an item without two-factor protection deleted through
// its confirmation, and a new item saved through the Add sheet. Prints the processor time of the
// window's thread for each letter (until the sheet painted it and its events were handled), the
// peak resident size before and after the typing, and for the deletion and the addition the
// processor time and the wall time from the click until the list painted the change; then calls
// `finish`.
void measureItemEditing(std::function<void()> finish);

} // namespace quillmar
