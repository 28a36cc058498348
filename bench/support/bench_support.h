#pragma once

// The highest resident memory of this process so far, in MiB.
double PeakResidentMiB();

// The resident memory of this process now, in MiB.
double ResidentMiB();
