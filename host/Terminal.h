// The terminal front end of the PC model: draws the model's text screen
// in the user's terminal and feeds the terminal's keys to the model's
// keyboard as the PC's key codes.
#pragma once

#include "machine/host/pcmodel.h"

// Reads the front end's options from the command line (--adapter=vga|ega|
// cga|mono|mcga, --mono-display, --rows=25|43|50) and removes them from argv.
ModelConfig TerminalOptions(int& argc, char** argv);

// Runs a program of the project on the model in the terminal: start-up of
// the run time, ProgramMain, the exit code. The terminal is taken over
// (raw keys, the alternate screen) and given back at exit, on signals and
// on crashes; what the program leaves on the screen at its end is written
// to the terminal afterwards, as it would stay on a DOS screen.
int TerminalRun(int argc, char** argv);
