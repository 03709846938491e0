#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillmar::test {

// While it lives, the calling thread goes without the powers that let root read, write and remove
// past a file's or folder's permissions, as an ordinary user does; tests run as root in CI, where a
// folder made read-only would otherwise not stop anything. Capabilities are per thread: only this
// thread's file operations are held to the permissions.
class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = { m_saved[0], m_saved[1] };
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER }) {
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        }
        m_held = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~AsOrdinaryUser()
    {
        if (m_held) {
            syscall(SYS_capset, &m_header, m_saved);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // Whether the thread is held to the permissions now.
    bool held() const { return m_held; }

private:
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_saved[2] {};
    bool m_held = false;
};

} // namespace quillmar::test
