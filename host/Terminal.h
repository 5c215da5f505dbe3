// The terminal front end of the PC model: draws the model's text screen
// in the user's terminal and feeds the terminal's keys to the model's
// keyboard as the PC's key codes.
#pragma once

#include "machine/host/pcmodel.h"

// Reads the front end's options from the command line (--adapter=vga|ega|
// cga|mono|mcga, --mono-display, --rows=25|43|50) and removes them from argv.
ModelConfig TerminalOptions(int& argc, char** argv);

// Takes over the terminal (raw keys, alternate screen) and installs the
// model's hooks; the terminal is given back at exit and on signals.
void TerminalStart();
void TerminalStop();

// Runs a program of the project on the model in the terminal: start-up of
// the run time, ProgramMain, the exit code.
int TerminalRun(int argc, char** argv);
