// The compiled examples of these tests, the run helper's word, and a look at a process group.
#pragma once
#include "rtl/Command.h"
#include "rtl/RunHelper.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace run_examples {

inline const std::string bin_dir = TAMAREL_BIN_DIR;

inline std::string path(const std::string& name) { return std::string(RUN_EXAMPLES_DIR) + "/" + name + ".exe"; }

// The example's word with its arguments, as the browser writes it.
inline std::string word(const std::string& name, const std::string& arguments = {}) {
    return rtl::QuoteForInterpreter(path(name)) + (arguments.empty() ? "" : " " + arguments);
}

inline std::string helper() {
    const std::string helper = rtl::RunHelperWord(bin_dir);
    EXPECT_FALSE(helper.empty()) << "no run helper in " << bin_dir;
    return helper;
}

// The browser's command line for the example.
inline std::string helped(const std::string& name, const std::string& arguments = {}) {
    return helper() + " " + word(name, arguments) + " | nulstrip > Std~";
}

// True while a process of `group` runs; ended ones that nobody collects do not count.
inline bool group_alive(pid_t group) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return false;
    bool alive = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        // Read plainly: a process that ends meanwhile fails the read, which a stream would throw for.
        std::string stat(512, '\0');
        const int fd = ::open((std::string("/proc/") + entry->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd >= 0 ? ::read(fd, stat.data(), stat.size()) : -1;
        if (fd >= 0) ::close(fd);
        stat.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        const std::size_t close = stat.rfind(')');
        char state = 0;
        long parent = 0, pgrp = 0;
        if (close != std::string::npos &&
            std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 && pgrp == group &&
            state != 'Z' && state != 'X')
            alive = true;
    }
    ::closedir(proc);
    return alive;
}

}  // namespace run_examples
