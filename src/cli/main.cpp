/*
 * Entry point of kolvex-cli: drops the program name and returns run's exit status.
 */
#include "cli/kolvexcli.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return cli::run(args, std::cout, std::cerr);
}
