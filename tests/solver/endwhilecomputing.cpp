// A program that ends while the table of perfect play is computed: beside it lies no stored
// table, so the application's own source computes the table at the first request, and the
// program returns from main at once. It says what it saw on standard output, line by line,
// for the test that runs it.
#include "advicesource.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    {
        QCoreApplication app(argc, argv);
        AdviceSource& source = AdviceSource::Shared();
        QObject::connect(&source, &QObject::destroyed, [] { Say("source gone"); });
        if (source.Request() || source.Failed())
            return 2; // a stored table found, or nothing to compute: not the case to try
        Say("computing");
        if (!source.Request() && !source.Failed())
            Say("still computing at the end");
    }
    Say("application gone");
    return 0;
}
