#pragma once
// The step hook of the crash children: prints each step of a file
// transaction as it begins and dies of SIGKILL at the n-th (never for 0).
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

inline std::function<void(const char*)> killAtStep(int killAt)
{
    auto steps = std::make_shared<int>(0);
    return [steps, killAt](const char* step) {
        std::printf("%s\n", step);
        std::fflush(stdout);
        if (++*steps == killAt)
            std::raise(SIGKILL);
    };
}
