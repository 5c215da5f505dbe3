// The run time's frame: start-up, the exit chain, the program's end with
// an exit code, and the run time's own stops (Ctrl-Break, run-time errors).
#pragma once

#include <stdint.h>

// Segment of the program segment prefix (set by the start-up).
extern uint16_t PrefixSeg;
// Exit code of the end in progress, readable by exit procedures.
extern uint8_t ExitCode;
// Set by the Ctrl-Break handler; the screen library's next key read or
// text output ends the program.
extern volatile uint8_t BreakPending;

typedef void (*ExitProc)();
// Adds a procedure to the exit chain; the chain runs the newest first.
void AddExitProc(ExitProc proc);

// Ends the program: runs the exit chain, gives back the interrupt vectors
// that the run time took over, and exits to DOS with Code.
[[noreturn]] void Halt(uint8_t code);

// The run time's own stop: the screen given back (start-up attribute,
// cleared, cursor shown), the message, then Halt(Code).
[[noreturn]] void RunError(uint8_t code);

// The break check: "^C", a line end and exit code 255 when a Ctrl-Break
// is pending.
void BreakCheck();

// Target-independent start of the run time: heap, screen library.
void RtStartup();

// The program's own entry; each program (the viewer, the toolkit demo)
// defines it. Returning ends the program with exit code 0.
void ProgramMain();

// Set by the DOS start-up: gives back the vectors the run time took over.
extern void (*RtRestoreVectors)();
