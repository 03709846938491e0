#pragma once

namespace quillmar {

// Whether two of Qt's implicitly shared containers are copies of one value: the same storage and
// size. It says so only while one of them is held, which keeps that storage from being freed and
// taken by another container; any change to a shared container copies it first.
template <typename Container> bool sharesStorage(const Container& a, const Container& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace quillmar
