// Child process for the durability test: writes the given key/value pairs,
// reports "written" on stdout and then waits to be killed.
#include "storage/KeyValueStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || args.size() % 2 == 0)
        return 2;
    pelmar::KeyValueStore store(args.at(0));
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (!store.setItem(args.at(i), args.at(i + 1)))
            return 1;
    }
    std::puts("written");
    std::fflush(stdout);
    for (;;)
        std::getchar(); // blocks until killed; EOF keeps looping harmlessly
}
