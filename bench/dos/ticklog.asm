; TICKLOG.COM: records when a program reads its keys and when it next waits
; for one, in BIOS timer ticks, for the timing benchmarks.
;
;   TICKLOG         installs itself (TSR) in front of the INT 16h in place
;   TICKLOG FILE    writes the installed copy's records to FILE
;
; A record is 8 bytes: word kind, word AX, dword tick count (0040:006C).
; Kind 1 is a key read (INT 16h function 00h or 10h, AX the key it gave),
; kind 2 the first idle call (INT 28h) after a key read: the program has
; done the key's work and waits for the next one. At most MAXREC records.

        cpu     386
        org     100h

MAXREC          equ 4096

start:  jmp     main

signature       db "TKLG"
old16           dd 0
old28           dd 0
count           dw 0
lastkind        db 0

; Appends a record of kind BL with AX; keeps every register.
record:
        push    di
        push    ds
        push    eax
        mov     di, [cs:count]
        cmp     di, MAXREC
        jae     .out
        inc     word [cs:count]
        mov     [cs:lastkind], bl
        shl     di, 3
        add     di, records
        mov     [cs:di], bl
        mov     byte [cs:di + 1], 0
        mov     [cs:di + 2], ax
        push    40h
        pop     ds
        mov     eax, [6Ch]
        mov     [cs:di + 4], eax
.out:   pop     eax
        pop     ds
        pop     di
        ret

int16:
        cmp     ah, 00h
        je      .read
        cmp     ah, 10h
        je      .read
        jmp     far [cs:old16]
.read:  pushf
        call    far [cs:old16]
        pushf
        push    bx
        mov     bl, 1
        call    record
        pop     bx
        popf
        retf    2

int28:
        cmp     byte [cs:lastkind], 1
        jne     .chain
        push    bx
        mov     bl, 2
        call    record
        pop     bx
.chain: jmp     far [cs:old28]

main:
        cld
        mov     si, 81h
.skip:  cmp     byte [si], ' '
        jne     .tail
        inc     si
        jmp     .skip
.tail:  cmp     byte [si], 0Dh
        je      install
        ; FILE: the name up to the first blank or the end of the tail.
        mov     di, si
.name:  cmp     byte [di], ' '
        jbe     .named
        inc     di
        jmp     .name
.named: mov     byte [di], 0
        mov     ax, 3528h
        int     21h
        cmp     dword [es:signature], "TKLG"
        jne     fail
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, si
        int     21h
        jc      fail
        mov     bx, ax
        mov     cx, [es:count]
        shl     cx, 3
        push    ds
        push    es
        pop     ds
        mov     dx, records
        mov     ah, 40h
        int     21h
        pop     ds
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
fail:   mov     ax, 4C01h
        int     21h

install:
        mov     ax, 3516h
        int     21h
        mov     [old16], bx
        mov     [old16 + 2], es
        mov     ax, 3528h
        int     21h
        mov     [old28], bx
        mov     [old28 + 2], es
        mov     ax, 2516h
        mov     dx, int16
        int     21h
        mov     ax, 2528h
        mov     dx, int28
        int     21h
        mov     dx, progend + 15
        shr     dx, 4
        mov     ax, 3100h
        int     21h

section .bss
records resb    MAXREC * 8
progend:
