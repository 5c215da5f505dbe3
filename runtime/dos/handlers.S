// The run time's interrupt handlers. Ctrl-Break (INT 1Bh) and Ctrl-C
// (INT 23h) only note the break for the next break check; the critical
// error handler (INT 24h) answers "fail", so that the DOS call returns an
// error to its caller instead of asking the user over the screen.
        .code16
        .section .text.handlers,"ax"
        .globl  BreakHandler
BreakHandler:
        pushw   %ds
        pushw   %ax
        movw    %cs:DataSegment, %ax
        movw    %ax, %ds
        movb    $1, BreakPending
        popw    %ax
        popw    %ds
        iret

        .globl  CriticalErrorHandler
CriticalErrorHandler:
        movb    $3, %al
        iret
