// The last step of both tools: make sure the report really reached standard
// output, so that a lost report is not taken for success.
#pragma once

// Flushes standard output; returns the exit status of a finished run: 0, or
// 1 after printing "Error writing standard output" when output was lost.
int FinishOutput();
