; RAWSCAN.COM: the plain scan that the viewer's search is measured against.
;
;   RAWSCAN FILE TEXT
;
; Reads FILE (up to about 600 KB) into memory above the program, then
; scans it once for TEXT the plain way: at every position the byte is
; folded to upper case (a..z) and compared with the text's first
; character, and where they agree the rest is compared the same way. The
; BIOS timer ticks (0040:006C) of the scan alone, the occurrences and the
; bytes go to RAWSCAN.TXT in the current directory:
;
;   ticks=T hits=H bytes=B

        cpu     386
        org     100h

CHUNK           equ 8000h       ; bytes read and scanned per segment step
CHUNK_PARAS     equ CHUNK / 16

start:
        cld
        mov     sp, stacktop    ; the text goes right behind the program
        call    parsetail
        jc      fail
        ; The fold table: a..z to A..Z, every other byte itself.
        xor     bx, bx
.fold:  mov     al, bl
        cmp     al, 'a'
        jb      .keep
        cmp     al, 'z'
        ja      .keep
        sub     al, 20h
.keep:  mov     [fold + bx], al
        inc     bl
        jnz     .fold
        ; The text upper-cased.
        mov     si, pattern
        mov     cx, [patlen]
        jcxz    fail
.up:    mov     al, [si]
        mov     bx, fold
        xlatb
        mov     [si], al
        inc     si
        loop    .up
        call    readfile
        jc      fail
        ; The scan, timed.
        call    ticks
        mov     [t0], eax
        call    scan
        call    ticks
        sub     eax, [t0]
        mov     [t0], eax
        call    report
        mov     ax, 4C00h
        int     21h
fail:
        mov     ax, 4C01h
        int     21h

; EAX := the BIOS tick count.
ticks:
        push    es
        push    40h
        pop     es
        mov     eax, [es:6Ch]
        pop     es
        ret

; Command tail: FILE, blanks, TEXT (to the end of the tail). CF on error.
parsetail:
        mov     si, 81h
        call    skipblanks
        mov     di, filename
.name:  lodsb
        cmp     al, ' '
        jbe     .named
        stosb
        jmp     .name
.named: mov     byte [di], 0
        dec     si
        call    skipblanks
        mov     di, pattern
        xor     cx, cx
.text:  lodsb
        cmp     al, 0Dh
        je      .done
        stosb
        inc     cx
        cmp     cx, 80
        jb      .text
.done:  mov     [patlen], cx
        cmp     di, pattern
        je      .bad
        clc
        ret
.bad:   stc
        ret

skipblanks:
        cmp     byte [si], ' '
        jne     .out
        inc     si
        jmp     skipblanks
.out:   ret

; Reads the file in chunks into the segments from BUFSEG on; the byte after
; the text is 0, so that a comparison running past its end fails there.
readfile:
        mov     ax, progend + 15
        shr     ax, 4
        mov     dx, cs
        add     ax, dx
        mov     [bufseg], ax
        mov     [rdseg], ax
        mov     ax, 3D00h
        mov     dx, filename
        int     21h
        jc      .out
        mov     bx, ax
        xor     eax, eax
        mov     [size], eax
.chunk: push    ds
        mov     ds, [cs:rdseg]
        mov     ah, 3Fh
        mov     cx, CHUNK
        xor     dx, dx
        int     21h
        pop     ds
        jc      .out
        movzx   eax, ax
        add     [size], eax
        cmp     ax, CHUNK
        jb      .last
        add     word [rdseg], CHUNK_PARAS
        jmp     .chunk
.last:  push    es
        mov     es, [rdseg]
        mov     di, ax
        mov     cx, 80
        xor     al, al
        rep     stosb
        pop     es
        mov     ah, 3Eh
        int     21h
        clc
.out:   ret

; Counts the occurrences of the text, segment step by segment step: DS:SI
; runs over one chunk, CX counts its positions down.
scan:
        push    ds
        mov     bx, fold
        mov     ebp, [size]
        mov     dx, [bufseg]
        xor     edi, edi        ; hits
.step:  mov     ds, dx
        xor     si, si
        mov     cx, CHUNK
        movzx   eax, cx
        cmp     ebp, eax
        jae     .full
        mov     cx, bp
.full:  movzx   eax, cx
        sub     ebp, eax
        jcxz    .end
        mov     ah, [cs:pattern]
.pos:   lodsb
        cs xlatb
        cmp     al, ah
        je      .first
.next:  loop    .pos
        add     dx, CHUNK_PARAS
        jmp     .step
.first: ; The rest of the text from SI on.
        push    si
        push    cx
        mov     cx, [cs:patlen]
        dec     cx
        jcxz    .hit
        push    di
        mov     di, pattern + 1
.rest:  lodsb
        cs xlatb
        cmp     al, [cs:di]
        jne     .miss
        inc     di
        loop    .rest
        pop     di
.hit:   inc     edi
        jmp     .back
.miss:  pop     di
.back:  pop     cx
        pop     si
        mov     ah, [cs:pattern]
        jmp     .next
.end:   pop     ds
        mov     [hits], edi
        ret

; Writes "ticks=T hits=H bytes=B" to RAWSCAN.TXT.
report:
        mov     di, line
        mov     si, s_ticks
        call    copyz
        mov     eax, [t0]
        call    decimal
        mov     si, s_hits
        call    copyz
        mov     eax, [hits]
        call    decimal
        mov     si, s_bytes
        call    copyz
        mov     eax, [size]
        call    decimal
        mov     ax, 0A0Dh
        stosw
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, outname
        int     21h
        jc      .out
        mov     bx, ax
        mov     cx, di
        sub     cx, line
        mov     dx, line
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.out:   ret

copyz:  lodsb
        test    al, al
        jz      .out
        stosb
        jmp     copyz
.out:   ret

; EAX in decimal at DI.
decimal:
        mov     ebx, 10
        xor     cx, cx
.div:   xor     edx, edx
        div     ebx
        push    dx
        inc     cx
        test    eax, eax
        jnz     .div
.put:   pop     ax
        add     al, '0'
        stosb
        loop    .put
        ret

s_ticks db      "ticks=", 0
s_hits  db      " hits=", 0
s_bytes db      " bytes=", 0
outname db      "RAWSCAN.TXT", 0

section .bss
t0      resd    1
hits    resd    1
size    resd    1
bufseg  resw    1
rdseg   resw    1
patlen  resw    1
filename resb   80
pattern resb    82
fold    resb    256
line    resb    80
        resb    512
stacktop:
progend:
