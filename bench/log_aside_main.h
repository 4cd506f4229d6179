// The main of a benchmark program whose code writes the add-in's log to standard output: the
// log goes to /dev/null (it is written all the same, as the add-in writes its log file) and the
// report to where standard output went.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

// Runs the benchmarks named on the command line; setup runs once the log is set aside.
template <typename Setup>
int RunBenchmarksWithLogAside(int argc, char **argv, Setup setup)
{
    std::fflush(stdout);
    int report_fd = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    std::ofstream report("/dev/fd/" + std::to_string(report_fd));

    setup();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::ConsoleReporter console(isatty(report_fd) ? benchmark::ConsoleReporter::OO_Defaults
                                                         : benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&report);
    console.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    report.flush();
    close(report_fd);
    return 0;
}

inline int RunBenchmarksWithLogAside(int argc, char **argv)
{
    return RunBenchmarksWithLogAside(argc, argv, [] {});
}
