// The comparison of a run's results with its scenario's expectations.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/rig.h"
#include "tests/e2e/scenario.h"

// Every failure of the run, each as a report of one or more lines; empty
// when the run did all that the scenario expects. Dir is the run directory.
std::vector<std::string> CheckOutcome(const Scenario& scenario, const RunOutcome& outcome,
                                      const std::string& dir);

// Expected and actual rows (CP437, Width columns, the first one being row
// FirstRow) side by side, the rows that differ marked with "*".
std::string SideBySide(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                       int firstRow, int width);

// Where two byte strings first differ, with an excerpt of each in hex.
std::string BytesDifference(const std::string& expected, const std::string& actual);
