#pragma once

#include <cstdint>

// While it lives, this thread obeys file permissions even when the tests run as root: the
// capabilities that override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) leave its
// effective set, and come back when it goes. For tests of a folder that refuses changes. Linux
// keeps capabilities per thread: the code under test must run on the same thread.
class PermissionsObeyed {
public:
    PermissionsObeyed();
    ~PermissionsObeyed();
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

private:
    std::uint32_t m_effective[2] = {};
    bool m_changed = false;
};
