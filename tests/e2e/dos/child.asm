; CHILD.COM: the child program of the swap tests. It writes what it was
; given into two files of the current directory:
;
;   FREE.TXT        the paragraphs of the memory block DOS gave it, which
;                   for a .COM program is the largest block that was free
;                   (its memory control block's size), for the figures
;   CHILD.TXT       TAIL=[...]   its command tail as DOS passed it
;                   FCB1=[...]   the 11 name characters of its first FCB
;                   MEMORY=OK or MEMORY=LOW, with the option /Mnnnnn:
;                   whether it got at least nnnnn paragraphs
;                   SWAP=C:, SWAP=A: or SWAP=none, with the option /S:
;                   where a swap file QVSWAP1.$$$ is while it runs
;                   SWAPS=[...]  with the option /L: the digits n of the
;                   swap files C:\QVSWAPn.$$$ there while it runs
;
; Options, anywhere in the command tail or in a file CHILD.OPT of the
; current directory (for programs whose command line is fixed, such as a
; manuscript's links): /M, /S and /L above, /G leaves graphics mode 12h set,
; /Z opens C:\QVSWAP1.$$$ by its name, cuts it to nothing and writes 4 KB of
; zeros into it,
; /H writes 4 KB of zeros from the start of every file it inherited open
; (handles 5 to 19), so that a swapped-out parent's image is damaged;
; /T stays resident (INT 21h 31h), so that the memory above its parent
; stays taken. It ends with exit code 7, which its parent does not examine.

        cpu     386
        org     100h

start:
        cld
        mov     ax, cs
        dec     ax
        mov     es, ax
        mov     bx, [es:3]
        push    cs
        pop     es
        mov     [free], bx
        call    readoptions
        mov     di, buffer
        mov     ax, [free]
        call    decimal
        mov     dx, freename
        call    writefile
        mov     di, buffer
        mov     si, tailtext
        call    copyz
        movzx   cx, byte [80h]
        mov     si, 81h
        rep movsb
        mov     si, fcbtext
        call    copyz
        mov     si, 5Dh
        mov     cx, 11
        rep movsb
        mov     si, endtext
        call    copyz
        call    minimum
        call    swapfile
        call    swaplist
        mov     dx, fname
        call    writefile
        call    damage
        mov     al, 'g'
        call    findoption
        jc      .resident
        mov     ax, 0012h
        int     10h
.resident:
        mov     al, 't'
        call    findoption
        jc      finish
        mov     dx, (program_end - start + 100h + 15) / 16
        mov     ax, 3107h
        int     21h
finish:
        mov     ax, 4C07h
        int     21h

; The options: the command tail, a blank, then what CHILD.OPT holds.
readoptions:
        movzx   cx, byte [80h]
        mov     si, 81h
        mov     di, options
        rep movsb
        mov     al, ' '
        stosb
        mov     [optend], di
        mov     ax, 3D00h
        mov     dx, optname
        int     21h
        jc      .done
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, 100
        mov     dx, [optend]
        int     21h
        jc      .close
        add     [optend], ax
.close:
        mov     ah, 3Eh
        int     21h
.done:
        ret

; Looks for the option "/" + AL (lower case; either case matches): CF
; clear and SI just behind it when found, CF set when not.
findoption:
        mov     si, options
.next:
        cmp     si, [optend]
        jae     .none
        cmp     byte [si], '/'
        je      .slash
        inc     si
        jmp     .next
.slash:
        inc     si
        mov     ah, [si]
        or      ah, 20h
        cmp     ah, al
        jne     .next
        inc     si
        clc
        ret
.none:
        stc
        ret

; Writes the buffer up to DI into a new file named at DX.
writefile:
        push    di
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        pop     cx
        jc      .done
        mov     bx, ax
        sub     cx, buffer
        mov     ah, 40h
        mov     dx, buffer
        int     21h
        mov     ah, 3Eh
        int     21h
.done:
        ret

; MEMORY=OK or MEMORY=LOW at DI for an option /Mnnnnn.
minimum:
        mov     al, 'm'
        call    findoption
        jc      .done
        xor     ax, ax
.number:
        movzx   bx, byte [si]
        sub     bl, '0'
        cmp     bl, 9
        ja      .compare
        imul    ax, 10
        add     ax, bx
        inc     si
        jmp     .number
.compare:
        mov     si, lowtext
        cmp     [free], ax
        jb      .write
        mov     si, oktext
.write:
        call    copyz
.done:
        ret

; SWAP=... at DI for an option /S: the first of C:\ and A:\ that holds
; the swap file (hidden and system) while this program runs.
swapfile:
        mov     al, 's'
        call    findoption
        jc      .done
        mov     si, swaptext
        call    copyz
        push    di
        mov     ah, 1Ah
        mov     dx, dta
        int     21h
        mov     byte [swapname], 'C'
        call    .look
        jnc     .found
        mov     byte [swapname], 'A'
        call    .look
        jnc     .found
        pop     di
        mov     si, nonetext
        jmp     .write
.found:
        pop     di
        mov     al, [swapname]
        stosb
        mov     si, colontext
.write:
        call    copyz
.done:
        ret
.look:
        mov     ah, 4Eh
        mov     cx, 06h
        mov     dx, swapname
        int     21h
        ret

; SWAPS=[...] at DI for an option /L.
swaplist:
        mov     al, 'l'
        call    findoption
        jc      .done
        mov     si, swapstext
        call    copyz
        push    di
        mov     ah, 1Ah
        mov     dx, dta
        int     21h
        pop     di
        mov     byte [swapname], 'C'
        mov     byte [swapname + 9], '1'
.next:
        push    di
        call    swapfile.look
        pop     di
        jc      .absent
        mov     al, [swapname + 9]
        stosb
.absent:
        inc     byte [swapname + 9]
        cmp     byte [swapname + 9], '9'
        jbe     .next
        mov     byte [swapname + 9], '1'
        mov     si, endtext
        call    copyz
.done:
        ret

; The options /Z and /H: zeros over the swap file, by name or through the
; inherited handles.
damage:
        mov     di, buffer
        mov     cx, 4096
        xor     al, al
        rep stosb
        mov     al, 'z'
        call    findoption
        jc      .handles
        mov     byte [swapname], 'C'
        mov     ax, 3D02h
        mov     dx, swapname
        int     21h
        jc      .handles
        mov     bx, ax
        mov     ah, 40h                 ; nothing written: cut at the start
        xor     cx, cx
        int     21h
        call    .zeros
        mov     ah, 3Eh
        int     21h
.handles:
        mov     al, 'h'
        call    findoption
        jc      .done
        mov     bx, 5
.handle:
        mov     ax, 4200h
        xor     cx, cx
        xor     dx, dx
        int     21h
        jc      .skip
        call    .zeros
.skip:
        inc     bx
        cmp     bx, 19
        jbe     .handle
.done:
        ret
.zeros:
        mov     ah, 40h
        mov     cx, 4096
        mov     dx, buffer
        int     21h
        ret

; Copies the zero-terminated text at SI to DI.
copyz:
        lodsb
        test    al, al
        jz      .done
        stosb
        jmp     copyz
.done:
        ret

; Writes AX in decimal at DI.
decimal:
        mov     bx, 10
        xor     cx, cx
.divide:
        xor     dx, dx
        div     bx
        push    dx
        inc     cx
        test    ax, ax
        jnz     .divide
.digit:
        pop     ax
        add     al, '0'
        stosb
        loop    .digit
        ret

fname:          db      'CHILD.TXT', 0
freename:       db      'FREE.TXT', 0
optname:        db      'CHILD.OPT', 0
tailtext:       db      'TAIL=[', 0
fcbtext:        db      ']', 13, 10, 'FCB1=[', 0
endtext:        db      ']', 13, 10, 0
swaptext:       db      'SWAP=', 0
swapstext:      db      'SWAPS=[', 0
swapname:       db      'C:\QVSWAP1.$$$', 0
nonetext:       db      'none', 13, 10, 0
colontext:      db      ':', 13, 10, 0
oktext:         db      'MEMORY=OK', 13, 10, 0
lowtext:        db      'MEMORY=LOW', 13, 10, 0
free:           dw      0
optend:         dw      0
dta:            times 43 db 0
program_end:
options:        equ     program_end             ; 128 + 100 bytes
buffer:         equ     program_end + 256
