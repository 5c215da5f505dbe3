// RunSwappedOut(ProgramPath, Parameters): the swapped-out run. Called from
// compiled code (-mregparm=3: EAX = the path string, EDX = the parameters,
// both length-prefixed in the data segment; 32-bit return address).
//
// The resident part of the program lies in front of SwapStart: while the
// child runs, the program's memory block ends there, so the run may then
// use nothing but what lies there: its working data, its private stack
// and its own instructions. Everything else (all other code, the
// manuscript, the data segment with stack and heap) is copied out to the
// store that PrepareSwapStore reserved: EMS pages of 16 KB reached through
// physical page 0 of the page frame, or the swap file in pieces of 32,768
// bytes. The copy-out and the building of the execute data run while the
// image is still in place, so their code lies in the image; what runs from
// the shrink on is resident.
//
// The whole run, copy-out included, uses the private stack, so that the
// image does not change once it is being stored: its check sums, taken
// after the copy-out, are those of the stored bytes, and a stored image
// that a child damaged (through the inherited handle, or by the file's
// name) is never jumped into. Result: 0 when DOS ran the program, 1 when
// the image could not be taken out or the block not shrunk (the program
// did not run), else DOS's error code of the execute. When the image
// cannot be restored the program ends at once, with a text mode set again:
// 255 the block could not grow back, 254 the swap file could not be read
// back or the image came back damaged, 253 an EMS page could not be mapped.
        .code16
        .section .text.resident,"ax"
        .balign 16

// Loads the private stack with interrupts off while SS:SP is half loaded.
// It touches no general register and no flag, so it can follow the
// execute directly.
.macro PRIVATE_STACK
        cli
        movw    %cs:OwnSeg, %ss
        movl    $PrivateStackTop, %esp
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
ImageSum:       .long   0, 0            // the image's check sums as stored
// The swap file's name (up to 15 characters) and a NUL while the image is
// in the file, so that other instances started meanwhile, which look for
// it in the memory blocks of running programs, leave that file alone.
LiveName:       .space  16
CommandTail:    .space  128             // count, up to 126 characters, CR
ProgramPathField: .space 64             // up to 63 characters and a NUL
ExecBlock:      .space  14              // environment, tail, FCB 1, FCB 2
PrivateStack:   .space  128
PrivateStackTop:

// The two file control blocks for the child are the program's own, in its
// prefix, which nothing reads after the start.
        .set    Fcb1, 0x5C
        .set    Fcb2, 0x6C

// The resident code: from the shrink on, the run needs nothing else.
// Entered from the copy-out on the private stack with the image stored
// and the execute data built.
RunChild:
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
        movb    $0xFF, %al
        jc      Terminate
        call    StartPass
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
        jmp     CheckImage

EmsIn:
        call    SavePageMap
1:      call    MapPage
        movb    $0xFD, %al
        jnz     Terminate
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

// The image is back: only with the check sums it was stored with may the
// program go on in it.
CheckImage:
        call    SumImage
        cmpl    %cs:ImageSum, %ebp
        jne     FileInFailed
        cmpl    %cs:ImageSum+4, %edi
        je      Return
FileInFailed:
        movb    $0xFE, %al

// Ends the program with exit code AL, its image lost. The child may have
// left a graphics mode: a text mode is set again (mode 7 stays, any other
// gives mode 3), cleared and with the cursor shown, for the prompt.
Terminate:
        pushw   %ax
        movb    $0x0F, %ah
        int     $0x10
        andb    $0x7F, %al
        cmpb    $7, %al
        je      1f
        movb    $3, %al
1:      movb    $0, %ah
        int     $0x10
        popw    %ax
        movb    $0x4C, %ah
        int     $0x21

// Back to the caller's stack, which the copy-in brought back with the
// registers pushed at entry and the return address.
Return:
        movb    $0, %cs:LiveName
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

// EBP and EDI := the check sums of the image as memory holds it: EBP the
// sum of its double words (an odd end byte by byte), EDI the sum of
// EBP's running values, so that zeros, a lost piece and a moved piece all
// show. Four double words a loop: 47 cycles for 16 bytes on a 386, about
// 3,000 cycles a KB.
SumImage:
        cld
        call    StartPass
        xorl    %ebp, %ebp
        xorl    %edi, %edi
1:      movl    $32768, %ecx
        call    Clamp
        call    PieceAddress
        xorw    %si, %si
        pushw   %cx
        shrw    $4, %cx
        jz      3f
2:      .rept   4
        lodsl
        addl    %eax, %ebp
        addl    %ebp, %edi
        .endr
        decw    %cx
        jnz     2b
3:      popw    %cx
        pushw   %cx
        andw    $15, %cx
        jz      5f
4:      lodsb
        movzbl  %al, %eax
        addl    %eax, %ebp
        addl    %ebp, %edi
        decw    %cx
        jnz     4b
5:      popw    %cx
        incw    %cs:Piece
        call    Consume
        jnz     1b
        ret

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

// The start of the run, the copy-out and the execute data: this part runs
// while the image is in place, so it lies in the image itself.
        .section .text.swapout,"ax"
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
        PRIVATE_STACK
        call    StartPass
        cmpb    $0, EmsStoreActive
        jne     EmsOut
        cmpb    $0, FileStoreActive
        je      Return
        // The name goes into the resident part with the image.
        movw    $SwapFilePath+1, %si
        movw    %cs, %ax
        movw    %ax, %es
        movw    $LiveName, %di
        movw    $15, %cx
        rep movsb
        jmp     FileOut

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
        jmp     Stored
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
        jc      Stored
        movw    %ax, %bx
        movb    $0x3E, %ah
        int     $0x21

// The image is stored: note its check sums and the block size, and build
// the execute data while the caller's strings are still there.
Stored:
        call    SumImage
        movl    %ebp, %cs:ImageSum
        movl    %edi, %cs:ImageSum+4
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
        movw    %cs:ResPrefixSeg, %es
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
        movw    %cs:ResPrefixSeg, %es
        movw    $Fcb2, %di
        movw    $0x2901, %ax
        int     $0x21
        movw    %cs:ResPrefixSeg, %ax
        movw    %ax, %es
        movw    %es:0x2C, %bx
        movw    %bx, %cs:ExecBlock
        movw    $CommandTail, %cs:ExecBlock+2
        movw    %cs, %cs:ExecBlock+4
        movw    $Fcb1, %cs:ExecBlock+6
        movw    %ax, %cs:ExecBlock+8
        movw    $Fcb2, %cs:ExecBlock+10
        movw    %ax, %cs:ExecBlock+12
        jmp     RunChild
