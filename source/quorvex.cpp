/*
 * Program entry: passes the command line to RunQuorvex and returns its exit status.
 */
#include "run_quorvex.h"

int main(int argc, char* argv[]) {
    return RunQuorvex(argc, const_cast<const char**>(argv));
}
