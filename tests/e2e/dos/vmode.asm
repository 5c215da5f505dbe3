; VMODE.COM: sets the text mode before the program under test starts.
;
;   VMODE 8X8    mode 3 with the 8x8 font: 43 rows on an EGA, 50 on a VGA
;   VMODE n      BIOS video mode n (decimal), e.g. VMODE 3, VMODE 7

        cpu     386
        org     100h

start:
        cld
        mov     si, 81h
.blank:
        lodsb
        cmp     al, ' '
        je      .blank
        cmp     al, '8'
        jne     .number
        mov     ah, [si]
        or      ah, 20h
        cmp     ah, 'x'
        jne     .number
        mov     ax, 0003h
        int     10h
        mov     ax, 1112h
        xor     bl, bl
        int     10h
        jmp     done
.number:
        xor     bx, bx
.digit:
        sub     al, '0'
        cmp     al, 9
        ja      .set
        imul    bx, bx, 10
        movzx   ax, al
        add     bx, ax
        lodsb
        jmp     .digit
.set:
        mov     ax, bx
        mov     ah, 0
        int     10h
done:
        mov     ax, 4C00h
        int     21h
