// DosExecute(path, block): DOS load-and-execute (4B00h) of the program
// named by the zero-terminated path at DS:EAX with the parameter block at
// DS:EDX. DOS may return with any stack and registers, so the stack is
// loaded again from words kept in the code segment (interrupts off while
// SS:SP is half loaded), the high half of ESP is cleared, and the 32-bit
// registers that compiled code keeps are popped whole. Returns 0 or the
// DOS error code.
        .code16
        .section .text.DosExecute,"ax"
        .globl  DosExecute
DosExecute:
        pushl   %ebp
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %ds
        pushw   %es
        movw    %sp, %cs:SavedSP
        movw    %ss, %cs:SavedSS
        movw    %dx, %bx
        movw    %ax, %dx
        movw    %ds, %ax
        movw    %ax, %es
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:SavedSS, %ss
        movzwl  %cs:SavedSP, %esp
        sti
        jc      1f
        xorw    %ax, %ax
1:      movzwl  %ax, %eax
        popw    %es
        popw    %ds
        cld
        popl    %ebx
        popl    %edi
        popl    %esi
        popl    %ebp
        retl

SavedSP: .word  0
SavedSS: .word  0
