// Program start-up. DOS enters with DS = ES = the program segment prefix
// and SS:SP from the header (the data segment and the top of the stack).
// The start-up makes DS and ES the data segment, keeps the PSP segment,
// clears the bss and enters the run time with the high half of ESP zero,
// as the compiled code expects.
        .code16
        .section .text.start,"ax"
        .globl  _start
_start:
        movw    %ds, %dx
        movw    %ss, %bx
        movw    %bx, %ds
        movw    %bx, %es
        movw    %bx, %cs:DataSegment
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %dx, PrefixSeg
        movzwl  %sp, %esp
        calll   RtDosMain  // never returns

// The data segment, reachable from interrupt handlers through CS.
        .globl  DataSegment
DataSegment:
        .word   0
