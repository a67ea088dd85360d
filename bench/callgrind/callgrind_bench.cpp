// SPDX-License-Identifier: MIT
// Runs one loop of the system benchmark a given number of rounds, for
// counting its instructions under callgrind (see run.sh beside this file).
//
//   bench_callgrind integer|string|float ROUNDS
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "benchmarks/systembench.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s integer|string|float ROUNDS\n", argv[0]);
        return 2;
    }
    const long long rounds = std::atoll(argv[2]);
    if (std::strcmp(argv[1], "integer") == 0) {
        std::printf("r = %lld\n", static_cast<long long>(bench::integerRounds(rounds)));
    } else if (std::strcmp(argv[1], "string") == 0) {
        bench::stringRounds(rounds);
    } else if (std::strcmp(argv[1], "float") == 0) {
        std::printf("f = %.6Lf\n", bench::floatRounds(rounds));
    } else {
        return 2;
    }
    return 0;
}
