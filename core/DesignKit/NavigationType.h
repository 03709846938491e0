#pragma once

namespace quillmar {

// Tells a shared screen whether it sits in the main window's split view or in a tab-style screen.
// There are exactly two, each made on first use and kept for the process.
class NavigationType {
public:
    enum class Kind { tab, split };

    static const NavigationType& tab()
    {
        static const NavigationType instance(Kind::tab);
        return instance;
    }
    static const NavigationType& split()
    {
        static const NavigationType instance(Kind::split);
        return instance;
    }

    Kind kind() const { return m_kind; }

    NavigationType(const NavigationType&) = delete;
    NavigationType& operator=(const NavigationType&) = delete;

    friend bool operator==(const NavigationType& lhs, const NavigationType& rhs) { return lhs.m_kind == rhs.m_kind; }

private:
    explicit NavigationType(Kind kind)
        : m_kind(kind)
    {
    }

    const Kind m_kind;
};

} // namespace quillmar
