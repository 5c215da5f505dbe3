// RunSwappedOut(ProgramPath, Parameters): the swapped-out run. Called from
// compiled code (-mregparm=3: EAX = the path string, EDX = the parameters,
// both length-prefixed in the data segment; 32-bit return address).
//
// This is the resident part of the program: while the child runs, the
// program's memory block ends at SwapStart, directly behind this code, so
// the run may use nothing but what lies here: its working data, its
// private stack and its own instructions. Everything else (all other code,
// the manuscript, the data segment with stack and heap) is copied out to
// the store that PrepareSwapStore reserved: EMS pages of 16 KB reached
// through physical page 0 of the page frame, or the swap file in pieces of
// 32,768 bytes. Result: 0 when DOS ran the program, 1 when the image could
// not be taken out or the block not shrunk (the program did not run), else
// DOS's error code of the execute. When the image cannot be restored the
// program ends at once: 255 the block could not grow back, 254 the swap
// file could not be read back, 253 an EMS page could not be mapped.
        .code16
        .section .text.resident,"ax"
        .balign 16

// Loads the private stack with interrupts off while SS:SP is half loaded.
// It touches no general register and no flag, so it can follow the
// execute directly.
.macro PRIVATE_STACK
        cli
        movw    %cs:OwnSeg, %ss
        movl    $RunSwappedOut, %esp
        sti
.endm

// The run's working data. The store's state lies in the data segment,
// which is part of the image, so what the run needs is copied here first.
SwapResidentArea:
StoreKind:      .byte   0               // 1 the image went to EMS, 0 to the file
        .balign 2                       // the words and the stack on even addresses
ByteCount:      .long   0               // the image's size in bytes
ResEmsHandle:   .word   0
ResFrameSeg:    .word   0
ResFileHandle:  .word   0
ResPrefixSeg:   .word   0               // the program segment prefix
Result:         .word   0
BytesLeft:      .long   0               // still to copy in the current pass
CallerSP:       .word   0
CallerSS:       .word   0
PathPtr:        .word   0, 0            // the caller's strings, offset and segment
ParamsPtr:      .word   0, 0
BlockSize:      .word   0               // paragraphs of the block before the shrink
ImageSeg:       .word   0               // the segment of SwapStart
OwnSeg:         .word   0               // the code segment
Piece:          .word   0               // the page or piece being copied
CommandTail:    .space  128             // count, up to 126 characters, CR
ProgramPathField: .space 64             // up to 63 characters and a NUL
Fcb1:           .space  16
Fcb2:           .space  16
ExecBlock:      .space  14              // environment, tail, FCB 1, FCB 2
PrivateStack:   .space  128             // its top is RunSwappedOut

        .globl  RunSwappedOut
RunSwappedOut:
        pushl   %ebp
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %ds
        pushw   %es
        cld
        movw    $1, %cs:Result
        movw    %sp, %cs:CallerSP
        movw    %ss, %cs:CallerSS
        movw    %ax, %cs:PathPtr
        movw    %ds, %cs:PathPtr+2
        movw    %dx, %cs:ParamsPtr
        movw    %ds, %cs:ParamsPtr+2
        movl    SwapByteCount, %eax
        movl    %eax, %cs:ByteCount
        movw    EmsHandle, %ax
        movw    %ax, %cs:ResEmsHandle
        movw    EmsFrameSegment, %ax
        movw    %ax, %cs:ResFrameSeg
        movw    SwapFileHandle, %ax
        movw    %ax, %cs:ResFileHandle
        movw    PrefixSeg, %ax
        movw    %ax, %cs:ResPrefixSeg
        movw    %cs, %cs:OwnSeg
        movw    $SwapStart, %ax
        shrw    $4, %ax
        movw    %cs, %bx
        addw    %bx, %ax
        movw    %ax, %cs:ImageSeg
        call    StartPass
        cmpb    $0, EmsStoreActive
        jne     EmsOut
        cmpb    $0, FileStoreActive
        jne     FileOut
        jmp     Return

// Copy-out to EMS, page by page, with the page map saved around it.
EmsOut:
        call    SavePageMap
1:      call    MapPage
        jnz     EmsOutFailed
        movl    $16384, %ecx
        call    Clamp
        movw    %cs:Piece, %ax
        shlw    $10, %ax
        addw    %cs:ImageSeg, %ax
        movw    %ax, %ds
        xorw    %si, %si
        movw    %cs:ResFrameSeg, %es
        xorw    %di, %di
        call    CopyBytes
        incw    %cs:Piece
        call    Consume
        jnz     1b
        call    RestorePageMap
        movb    $1, %cs:StoreKind
        jmp     Shrink
EmsOutFailed:
        call    RestorePageMap
        jmp     Return

// Copy-out to the swap file from its start.
FileOut:
        call    SeekStart
        jc      Return
1:      movl    $32768, %ecx
        call    Clamp
        call    PieceAddress
        movb    $0x40, %ah
        pushw   %cx
        int     $0x21
        popw    %cx
        jc      Return
        cmpw    %ax, %cx
        jne     Return
        incw    %cs:Piece
        call    Consume
        jnz     1b
        movb    $0, %cs:StoreKind
        // Closing a duplicate handle makes DOS write the directory entry.
        movb    $0x45, %ah
        movw    %cs:ResFileHandle, %bx
        int     $0x21
        jc      Shrink
        movw    %ax, %bx
        movb    $0x3E, %ah
        int     $0x21

// The image is stored. Note the block size, build the execute data while
// the caller's strings are still there, then shrink to the resident part.
Shrink:
        cld
        movw    %cs:ResPrefixSeg, %ax
        decw    %ax
        movw    %ax, %es
        movw    %es:3, %ax
        movw    %ax, %cs:BlockSize
        movw    %cs, %ax
        movw    %ax, %es
        ldsw    %cs:PathPtr, %si
        lodsb
        movzbw  %al, %cx
        cmpw    $63, %cx
        jbe     1f
        movw    $63, %cx
1:      movw    $ProgramPathField, %di
        rep movsb
        xorb    %al, %al
        stosb
        ldsw    %cs:ParamsPtr, %si
        lodsb
        movzbw  %al, %cx
        cmpw    $126, %cx
        jbe     1f
        movw    $126, %cx
1:      movw    $CommandTail, %di
        movb    %cl, %al
        stosb
        rep movsb
        movb    $0x0D, %al
        stosb
        movw    $Fcb1, %di
        movw    $32, %cx
        xorb    %al, %al
        rep stosb
        movw    %cs, %ax
        movw    %ax, %ds
        movw    $CommandTail+1, %si
        movw    $Fcb1, %di
        movw    $0x2901, %ax
        int     $0x21
        movw    %cs, %ax
        movw    %ax, %es
        movw    $Fcb2, %di
        movw    $0x2901, %ax
        int     $0x21
        movw    %cs:ResPrefixSeg, %es
        movw    %es:0x2C, %ax
        movw    %ax, %cs:ExecBlock
        movw    $CommandTail, %cs:ExecBlock+2
        movw    %cs, %cs:ExecBlock+4
        movw    $Fcb1, %cs:ExecBlock+6
        movw    %cs, %cs:ExecBlock+8
        movw    $Fcb2, %cs:ExecBlock+10
        movw    %cs, %cs:ExecBlock+12
        PRIVATE_STACK
        movw    %cs:OwnSeg, %ds
        movw    %cs:ResPrefixSeg, %es
        movw    %cs:ImageSeg, %bx
        subw    %cs:ResPrefixSeg, %bx
        movb    $0x4A, %ah
        int     $0x21
        jc      Return

// Run the child.
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    $ProgramPathField, %dx
        movw    $ExecBlock, %bx
        movw    $0x4B00, %ax
        int     $0x21
        PRIVATE_STACK
        movw    %cs:OwnSeg, %ds
        cld
        jc      1f
        xorw    %ax, %ax
1:      movw    %ax, %cs:Result

// Grow the block back and copy the image in.
        movw    %cs:ResPrefixSeg, %es
        movw    %cs:BlockSize, %bx
        movb    $0x4A, %ah
        int     $0x21
        jnc     1f
        movw    $0x4CFF, %ax
        int     $0x21
1:      call    StartPass
        cmpb    $1, %cs:StoreKind
        je      EmsIn
        call    SeekStart
        jc      FileInFailed
1:      movl    $32768, %ecx
        call    Clamp
        call    PieceAddress
        movb    $0x3F, %ah
        pushw   %cx
        int     $0x21
        popw    %cx
        jc      FileInFailed
        cmpw    %ax, %cx
        jne     FileInFailed
        incw    %cs:Piece
        call    Consume
        jnz     1b
        jmp     Return
FileInFailed:
        movw    $0x4CFE, %ax
        int     $0x21

EmsIn:
        call    SavePageMap
1:      call    MapPage
        jnz     EmsInFailed
        movl    $16384, %ecx
        call    Clamp
        movw    %cs:ResFrameSeg, %ds
        xorw    %si, %si
        movw    %cs:Piece, %ax
        shlw    $10, %ax
        addw    %cs:ImageSeg, %ax
        movw    %ax, %es
        xorw    %di, %di
        call    CopyBytes
        incw    %cs:Piece
        call    Consume
        jnz     1b
        call    RestorePageMap
        jmp     Return
EmsInFailed:
        movw    $0x4CFD, %ax
        int     $0x21

// Back to the caller's stack, which the copy-in brought back with the
// registers pushed at entry and the return address.
Return:
        cli
        movw    %cs:CallerSS, %ss
        movzwl  %cs:CallerSP, %esp
        sti
        cld
        popw    %es
        popw    %ds
        popl    %ebx
        popl    %edi
        popl    %esi
        popl    %ebp
        movzwl  %cs:Result, %eax
        retl

// A new copy pass: the whole image is left, from page or piece 0.
StartPass:
        movl    %cs:ByteCount, %eax
        movl    %eax, %cs:BytesLeft
        movw    $0, %cs:Piece
        ret

// CX := min(ECX, bytes left).
Clamp:
        movl    %cs:BytesLeft, %eax
        cmpl    %ecx, %eax
        jae     1f
        movw    %ax, %cx
1:      ret

// Bytes left -= CX; ZF when none are left.
Consume:
        movzwl  %cx, %eax
        subl    %eax, %cs:BytesLeft
        ret

// Copies CX bytes from DS:SI to ES:DI in words, an odd last byte alone.
CopyBytes:
        pushw   %cx
        shrw    $1, %cx
        rep movsw
        popw    %cx
        testw   $1, %cx
        jz      1f
        movsb
1:      ret

// DS:DX := the image's piece number Piece of 32,768 bytes, BX := the file.
PieceAddress:
        movw    %cs:Piece, %ax
        shlw    $11, %ax
        addw    %cs:ImageSeg, %ax
        movw    %ax, %ds
        xorw    %dx, %dx
        movw    %cs:ResFileHandle, %bx
        ret

// Moves the swap file's pointer to its start; CF on failure.
SeekStart:
        movw    $0x4200, %ax
        movw    %cs:ResFileHandle, %bx
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        ret

// Maps logical page Piece of the handle into physical page 0; ZF on success.
MapPage:
        movw    $0x4400, %ax
        movw    %cs:Piece, %bx
        movw    %cs:ResEmsHandle, %dx
        int     $0x67
        testb   %ah, %ah
        ret

SavePageMap:
        movb    $0x47, %ah
        jmp     1f
RestorePageMap:
        movb    $0x48, %ah
1:      movw    %cs:ResEmsHandle, %dx
        int     $0x67
        ret
