#include <iostream>

#include "vorn_definitions.h"

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    std::cout << "Usage: " << APP_NAME << " <command file> [-n,--nvme #] [-d,--dir <directory>] [COMMAND-OPTIONS] [-x,-v,-h,-u] [--export]" << std::endl;
    return 0;
}
