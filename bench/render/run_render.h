// SPDX-License-Identifier: MIT
// Running the built pelluna-render from a benchmark, its output discarded.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

// Runs the program with args; true if it exits with 0.
inline bool RunRender(std::vector<std::string> args) {
    std::string sExe = PELLUNA_RENDER_EXE;
    std::vector<char *> argv = {&sExe[0]};
    for (std::string &s : args) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int nStatus = -1;
    bool bOk = posix_spawn(&pid, sExe.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
               waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return bOk;
}
