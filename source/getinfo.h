// The pieces of the "read" command (getinfo.cpp; the command itself is Read in
// commands.h): Ctrl-C handling, the sample record and the PCI location in
// "Unique Description".
#pragma once

#include <csignal>
#include <string>

#include <json/json.h>

#include "wait_clock.h"

// Ctrl-C (SIGINT) asks the sampling loop to stop after the sample in
// progress. The handler that Read installs only sets these two (nothing else
// is async-signal-safe); the notices of the presses are logged outside it, by
// LogCtrlCNotices. 0 when the program starts; the flag is never cleared.
extern volatile std::sig_atomic_t GLOBAL_EXIT_GRACEFULLY;
extern volatile std::sig_atomic_t CTRL_C_PRESSES;  // stops at SIG_ATOMIC_MAX

// The SIGINT handler: sets GLOBAL_EXIT_GRACEFULLY and counts the press.
void handleCtrlC(int);

// Installs handleCtrlC for SIGINT for the rest of the process; system calls
// that a press interrupts are restarted.
void InstallCtrlCHandler();

// Logs " " and " <CTRL C> detected, gracefully exiting" (info, main logger)
// once for every press not yet told. The count of notices told is kept for
// the whole process, so that the read loop (where it reads the flag) and the
// end of the run (before its end line, on every path) together tell every
// press exactly once.
void LogCtrlCNotices();

// Forgets every press and every notice told (tests run many commands in one
// process).
void ResetCtrlCPresses();

// The sample record of one sample for "read details"/"sample": "message",
// "return code", "timestamp" (taken before the sample began), "run time" (from
// start, a vorn::SteadyNow() reading, to now on the same clock), then the "value" of the sample's health
// parameters ("Composite Temperature" to "Host Timestamp", null when absent),
// "Drive Timestamp" and "Current Power State" when the sample has them. A null
// sample gives the first four members only.
Json::Value GetSampleInfo(int returnCode, const std::string& message, const Json::Value& sample,
                          vorn::SteadyTime start, const std::string& timestamp);

// "Unique Description" with the drive's PCI location put in place of its
// " : ": "NVMe 0 : Vendor Model 512GB" and "Bus 3, device 0, function 0" give
// "NVMe 0 [3:0:0] - Vendor Model 512GB". A description or location of any
// other form (the location "N/A", say) gives the description unchanged.
std::string WithPciLocation(const std::string& uniqueDescription, const std::string& pciLocation);
