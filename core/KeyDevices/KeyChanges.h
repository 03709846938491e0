#pragma once

#include <functional>

class QObject;

namespace quillmar {

class Key;
class Lock;

// What a view of a key or a lock redraws on: every change of what its labels, rows and status lines
// show, whichever screen shows it.
namespace KeyChanges {

// Runs `changed` on `context` after every change of the key that a label or row shows.
void onKeyChanged(const Key& key, QObject* context, const std::function<void()>& changed);
// The same for a lock.
void onLockChanged(const Lock& lock, QObject* context, const std::function<void()>& changed);

} // namespace KeyChanges

} // namespace quillmar
