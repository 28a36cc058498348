#pragma once

// Starts the viewer with the process's arguments and returns the exit code.
int RunProgram(int argc, char **argv);
