// Times a program run several times: wall time, user and system CPU time and
// peak resident memory of each run, then the median and the spread.
//
//   quorvex_process_time [--label TEXT] [--quiet] RUNS PROGRAM [ARGUMENTS...]
//
// --quiet sends the program's standard output to /dev/null (its standard
// error stays).
// Prints one line per run and a summary line:
//   TEXT: runs N, wall median M ms (min A, max B), user median ..., sys median ..., peak RSS median ... KiB
// Exit status: 0, or 1 when a run did not exit with status 0 (it is reported
// and the timing goes on), 2 on a usage error or a failed start.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
    double wallMs;
    double userMs;
    double systemMs;
    long peakKib;
};

double Milliseconds(const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; }

// The median, smallest and largest of `values`.
struct Spread {
    double median, min, max;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::string Text(const char* name, const Spread& spread, const char* unit) {
    char text[160];
    std::snprintf(text, sizeof text, "%s median %.3f %s (min %.3f, max %.3f)", name, spread.median, unit, spread.min,
                  spread.max);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    std::string label;
    bool quiet = false;
    while (first < argc) {
        const std::string option = argv[first];
        if (option == "--label" && first + 1 < argc) {
            label = argv[first + 1];
            first += 2;
        } else if (option == "--quiet") {
            quiet = true;
            ++first;
        } else {
            break;
        }
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: %s [--label TEXT] [--quiet] RUNS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[first]);
    char** program = argv + first + 1;
    if (label.empty()) label = program[0];
    if (runs < 1) {
        std::fprintf(stderr, "RUNS must be at least 1\n");
        return 2;
    }

    std::vector<Run> results;
    int status = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        if (child == 0) {
            if (quiet) {
                const int null = open("/dev/null", O_WRONLY);
                if (null >= 0) dup2(null, STDOUT_FILENO);
            }
            execvp(program[0], program);
            std::perror(program[0]);
            _exit(127);
        }
        int childStatus = 0;
        rusage usage{};
        if (wait4(child, &childStatus, 0, &usage) < 0) {
            std::perror("wait4");
            return 2;
        }
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) {
            std::printf("%s: run %d ended with status %d\n", label.c_str(), i + 1,
                        WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 128 + WTERMSIG(childStatus));
            if (WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 127) return 2;
            status = 1;
        }
        results.push_back({wall, Milliseconds(usage.ru_utime), Milliseconds(usage.ru_stime), usage.ru_maxrss});
        std::printf("%s: run %d wall %.3f ms user %.3f ms sys %.3f ms peak RSS %ld KiB\n", label.c_str(), i + 1, wall,
                    results.back().userMs, results.back().systemMs, results.back().peakKib);
    }

    auto column = [&](auto member) {
        std::vector<double> values;
        for (const Run& run : results) values.push_back(static_cast<double>(run.*member));
        return SpreadOf(values);
    };
    std::printf("%s: runs %d, %s, %s, %s, %s\n", label.c_str(), runs, Text("wall", column(&Run::wallMs), "ms").c_str(),
                Text("user", column(&Run::userMs), "ms").c_str(), Text("sys", column(&Run::systemMs), "ms").c_str(),
                Text("peak RSS", column(&Run::peakKib), "KiB").c_str());
    return status;
}
