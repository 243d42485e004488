#include "rtl/FileName.h"

#include "rtl/Convention.h"

#include <algorithm>

namespace rtl {

namespace {

// Index just behind the last separator (or drive colon); 0 when there is none.
std::size_t name_start(std::string_view name) {
    for (std::size_t i = name.size(); i > 0; --i)
        if (IsPathOrDriveDelimiter(name[i - 1])) return i;
    return 0;
}

// Index of the extension's '.', or name.size() when the name has no extension.
std::size_t extension_start(std::string_view name) {
    const std::size_t start = name_start(name);
    const std::size_t dot = name.rfind('.');
    return (dot != std::string_view::npos && dot >= start) ? dot : name.size();
}

}  // namespace

std::string ExtractFilePath(std::string_view name) { return std::string(name.substr(0, name_start(name))); }

std::string ExtractFileName(std::string_view name) { return std::string(name.substr(name_start(name))); }

std::string ExtractFileExt(std::string_view name) { return std::string(name.substr(extension_start(name))); }

std::string ChangeFileExt(std::string_view name, std::string_view extension) {
    std::string out(name.substr(0, extension_start(name)));
    out += extension;
    return out;
}

std::string HostFileName(std::string_view name) {
    std::string out(name);
    if (CurrentConvention() == PathConvention::Windows) std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

}  // namespace rtl
