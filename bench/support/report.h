// Every benchmark reports its figures through this, so that `make bench` can gather
// them into one table: the figure, its baseline measured in the same run, the ratio and
// the goal.
#pragma once

#include <string>

// Prints a human line and a machine line ("BENCH|name|figure|baseline|ratio|goal|unit").
// `goal` is free text such as "<= 1.5x".
void ReportFigure(const std::string& name, double figure, const std::string& baselineName,
                  double baseline, const std::string& goal, const std::string& unit);

// The resident set of the process now, in KiB.
double ResidentKiB();
// The highest resident set of the process since it started or since the last
// ResetPeakResident, in KiB; 0 where the system does not tell.
double PeakResidentKiB();
// Starts the count of PeakResidentKiB anew from the resident set of now (on Windows only
// under Wine; elsewhere the peak stays that of the whole process).
void ResetPeakResident();
