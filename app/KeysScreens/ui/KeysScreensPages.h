#pragma once

#include <memory>

#include <QMetaType>

namespace quillmar {

class Key;
class Lock;

// The values the key and lock lists push onto their navigation stack for a detail page.
struct KeyPage {
    std::shared_ptr<Key> key;
};

struct LockPage {
    std::shared_ptr<Lock> lock;
};

} // namespace quillmar

Q_DECLARE_METATYPE(quillmar::KeyPage)
Q_DECLARE_METATYPE(quillmar::LockPage)
