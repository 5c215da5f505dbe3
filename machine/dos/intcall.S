// DoInterrupt(n, regs): INT n with the register block at DS:regs (see
// machine.h for its layout: AX BX CX DX SI DI DS ES FLAGS, words). The
// interrupt number is written into the INT instruction, and a jump flushes
// the prefetch queue before it runs. Called with -mregparm=3: EAX = n,
// EDX = the block.
        .code16
        .section .text.DoInterrupt,"ax"
        .globl  DoInterrupt
DoInterrupt:
        pushl   %ebp
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %ds
        pushw   %es
        pushw   %dx
        movb    %al, %cs:2f+1
        jmp     1f
1:      movw    %dx, %bx
        movw    0(%bx), %ax
        movw    4(%bx), %cx
        movw    6(%bx), %dx
        movw    8(%bx), %si
        movw    10(%bx), %di
        movw    14(%bx), %es
        pushw   12(%bx)
        movw    2(%bx), %bx
        popw    %ds
2:      int     $0x21
        pushfw
        pushw   %ds
        pushw   %bx
        movw    %cs:DataSegment, %bx
        movw    %bx, %ds
        movw    %sp, %bp
        movw    6(%bp), %bx
        movw    %ax, 0(%bx)
        popw    2(%bx)
        popw    12(%bx)
        popw    16(%bx)
        movw    %cx, 4(%bx)
        movw    %dx, 6(%bx)
        movw    %si, 8(%bx)
        movw    %di, 10(%bx)
        movw    %es, 14(%bx)
        popw    %dx
        popw    %es
        popw    %ds
        popl    %ebx
        popl    %edi
        popl    %esi
        popl    %ebp
        retl
