// Text through open file handles: a formatted write in chunks, an unbuffered line read,
// positioning and closing.
#include "Tovak/Tovak.h"

#include "rtl/Text.h"
#include "win32/windows.h"

#include <algorithm>

namespace Tovak {

namespace {

constexpr std::size_t write_chunk = 512;
constexpr std::size_t line_limit = 500;

// The count written, or -1 when the write fails.
std::int32_t write_bytes(std::int32_t handle, const char* data, std::size_t count) {
    win32::DWORD done = 0;
    if (!win32::WriteFile(handle, data, static_cast<win32::DWORD>(count), &done, nullptr)) return -1;
    return static_cast<std::int32_t>(done);
}

}  // namespace

std::int32_t hprintf(std::int32_t handle, const std::string& format, const rtl::FormatArgs& args) {
    std::int32_t result = -1;
    try {
        const std::string text = safe_format(format, args);
        std::size_t offset = 0;
        while (offset < text.size()) {
            const std::size_t chunk = std::min(write_chunk, text.size() - offset);
            result = write_bytes(handle, text.data() + offset, chunk);
            offset += chunk;
            if (result != static_cast<std::int32_t>(chunk))
                throw brokenprintf_exception("hprintf result<>count failure");
        }
        result = rtl::Length(text);
    } catch (const rtl::Exception& e) {
        // The message is shown as it stands: a '%' in it must not be taken for a directive.
        errorf("%s", {e.Message()});
    }
    return result;
}

bool hgets(std::int32_t handle, std::string& line) {
    line.clear();
    for (;;) {
        char c = '\0';
        win32::DWORD done = 0;
        // One byte per read, so the position always matches what was delivered.
        if (!win32::ReadFile(handle, &c, 1, &done, nullptr) || done != 1) return false;
        if (c == '\n') continue;
        if (c == '\r') return true;
        line += c;
        if (line.size() == line_limit) return true;
    }
}

bool hrewind(std::int32_t handle) {
    return win32::SetFilePointer(handle, 0, nullptr, win32::FILE_BEGIN) != win32::INVALID_SET_FILE_POINTER;
}

std::int32_t htell(std::int32_t handle) {
    return static_cast<std::int32_t>(win32::SetFilePointer(handle, 0, nullptr, win32::FILE_CURRENT));
}

void hcloseif(std::int32_t& handle) {
    if (handle >= 0) win32::CloseHandle(handle);
    handle = -1;
}

}  // namespace Tovak
