#pragma once
// The main function of a benchmark that needs a Qt application object.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

inline int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
