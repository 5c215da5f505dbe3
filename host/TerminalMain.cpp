// The entry of a terminal program: the program runs on the PC model in
// this terminal.
#include "host/Terminal.h"

int main(int argc, char** argv) { return TerminalRun(argc, argv); }
