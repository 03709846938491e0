#pragma once

#include <functional>

namespace quillmar {

// For the benchmarks: the loaded vault's items edited in the main window's own widgets, as a user
// would, with the figures printed on standard output. The account password is read from the first
// line of the standard input and given at the gate. Once the list shows its items and the window had
// time to go idle, an item without two-factor protection is deleted through its confirmation, a new
// item saved through the Add sheet, and the Add sheet opened again to type a known username into its
// username field a letter at a time (last, since a slow form may hold the window for long). Prints,
// as each is taken, the processor time of the deletion and of the addition from the click until the
// list showed the change and handled the work that follows it, and the wall time until it showed it,
// then the processor time of the window's thread for
// each letter (until the sheet painted it and its events were handled) and the peak resident size
// before and after the typing; then calls `finish`.
void measureItemEditing(std::function<void()> finish);

} // namespace quillmar
