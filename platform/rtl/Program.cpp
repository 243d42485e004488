#include "rtl/Program.h"

#include <unistd.h>
#include <vector>

namespace rtl {

std::string ProgramFileName() {
    // The one place that asks the host; the link's length is known only once it fits.
    std::vector<char> link(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", link.data(), link.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < link.size())
            return std::string(link.data(), static_cast<std::size_t>(length));
        link.resize(link.size() * 2);
    }
}

}  // namespace rtl
