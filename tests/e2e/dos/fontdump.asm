; FONTDUMP.COM: writes the video BIOS's 8x16 character set (256 glyphs of
; 16 bytes, top row first) to R:\VGAFONT.BIN, for the rig's screen
; pictures. Run under a VGA machine. Exit code 1 when it fails.

        cpu     386
        org     100h

start:
        mov     ax, 1130h               ; font information
        mov     bh, 06h                 ; the 8x16 set
        int     10h                     ; ES:BP = its glyphs
        mov     [font], bp
        mov     [font+2], es
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, name
        int     21h
        jc      failed
        mov     bx, ax
        push    ds
        lds     dx, [font]
        mov     cx, 4096
        mov     ah, 40h
        int     21h
        pop     ds
        jc      failed
        cmp     ax, 4096
        jne     failed
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed:
        mov     ax, 4C01h
        int     21h

font            dd 0
name            db 'R:\VGAFONT.BIN', 0
