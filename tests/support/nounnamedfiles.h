#pragma once
// While it lives, the exchange folders behave as a share or a USB disk does: a file without
// a name (O_TMPFILE) is refused with EOPNOTSUPP.

#include <cerrno>

#include "vido/fiscal/exchangefolder.h"

namespace vt {

class NoUnnamedFiles {
public:
    NoUnnamedFiles() { vido::SetUnnamedOpen(&Refuse); }
    ~NoUnnamedFiles() { vido::SetUnnamedOpen(nullptr); }
    NoUnnamedFiles(const NoUnnamedFiles&) = delete;
    NoUnnamedFiles& operator=(const NoUnnamedFiles&) = delete;

private:
    static int Refuse(int, int, unsigned) {
        errno = EOPNOTSUPP;
        return -1;
    }
};

}  // namespace vt
