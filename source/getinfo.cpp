// STUB: the "read" command is not built yet; it refuses to run.
#include "commands.h"
#include "exit_status.h"
#include "vorn_log.h"

int Read(Json::Value& settings) {
    (void)settings;
    VLOG_ERROR("The read command is not built in this version of quorvex");
    return exit_status::LIBRARY_ERROR;
}
