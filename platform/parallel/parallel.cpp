/*
 * Copies a file's bytes unchanged to the device file configured for a parallel port.
 */
#include "platform/parallel/parallel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/parallel/lptports.h"

namespace platform::parallel {

bool CopyFileToLpt(const std::string& file, int port) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The whole file is read before the device is opened, so a failed read never touches the port.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    const std::string device = LptPortPath(port);
    const int fd = open(device.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    // A write interrupted by a signal is retried; a zero or failed write stops the loop, and the
    // short count then makes the result false.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += std::size_t(n);
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    return close(fd) == 0 && done == bytes.size();
}

}  // namespace platform::parallel
