#include "platform/standardstreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

void openStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            return;
        // The lowest free number, so fd itself while the ones below are open; moved there otherwise.
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

} // namespace platform
