; RIGTEST.COM: the rig's own test program, a stand-in for the programs
; under test that uses the services the helper provides.
;
;   RIGTEST [code]        code: the exit code on q or Esc (default 0)
;
; Row 1 shows the video mode, rows and columns in a bar; row 2 a few
; CP437 box and shade characters. Then every key read is logged on a line
; of its own as "key XXXX" (AX as INT 16h function 00h gives it), with
; " waited>=18" or " waited<18" when the status call (01h) answered "no
; key" at least once before it, with the number of timer ticks that took.
; The capital letters below are commands that act after being logged:
;   P   prints the bytes 00h..FFh through INT 17h function 00h and logs
;       "print 256 status=XX errors=N" (the last status, the number of
;       answers with time-out, I/O error or out of paper)
;   L   the same 20 times over: "print 5120 status=XX errors=N"
;   S   logs "status XX" (INT 17h function 02h)
;   I   logs "init XX" (INT 17h function 01h)
;   M   sets video mode 3 with the 8x8 font (43 or 50 rows) and starts over
;   R   reads the next key with function 00h alone: "read XXXX", and
;       " after>=18" when that took 18 ticks or more
;   E   reads the next key with functions 11h and 10h: "enhanced XXXX"
;   D   logs "drive X media MM free NK": the current drive, its media byte
;       (INT 21h 1Bh) and its free space in KB (INT 21h 36h)
;   X   logs "ems yes" or "ems no": whether EMMXXXX0 opens
;   Q, Esc   ends the program with the exit code

        cpu     386
        org     100h

start:
        cld
        call    parse_code
        call    draw_head
main_loop:
        call    wait_key_polled
        mov     [key], ax
        mov     si, s_key
        call    puts
        mov     ax, [key]
        call    put_hex4
        cmp     word [polls], 0
        je      .logged
        mov     si, s_waited_long
        cmp     word [ticks], 18
        jae     .wait_kind
        mov     si, s_waited_short
.wait_kind:
        call    puts
.logged:
        call    newline
        mov     al, byte [key]
        cmp     al, 'P'
        je      cmd_print
        cmp     al, 'L'
        je      cmd_long_print
        cmp     al, 'S'
        je      cmd_status
        cmp     al, 'I'
        je      cmd_init
        cmp     al, 'M'
        je      cmd_mode
        cmp     al, 'R'
        je      cmd_read
        cmp     al, 'E'
        je      cmd_enhanced
        cmp     al, 'D'
        je      cmd_drive
        cmp     al, 'X'
        je      cmd_ems
        cmp     al, 'Q'
        je      quit
        cmp     al, 1Bh
        je      quit
        jmp     main_loop

quit:
        mov     al, [exit_code]
        mov     ah, 4Ch
        int     21h

cmd_long_print:
        mov     si, s_print_long
        mov     word [rounds], 20
        jmp     print_rounds
cmd_print:
        mov     si, s_print
        mov     word [rounds], 1
print_rounds:
        mov     word [errors], 0
        push    si
.round:
        xor     cx, cx                  ; byte to print
.next:
        mov     al, cl
        mov     ah, 00h
        xor     dx, dx
        int     17h
        mov     [status], ah
        test    ah, 29h
        jz      .ok
        inc     word [errors]
.ok:
        inc     cx
        cmp     cx, 256
        jb      .next
        dec     word [rounds]
        jnz     .round
        pop     si
        call    puts
        mov     al, [status]
        call    put_hex2
        mov     si, s_errors
        call    puts
        mov     ax, [errors]
        call    put_decimal
        call    newline
        jmp     main_loop

cmd_status:
        mov     ah, 02h
        mov     si, s_status
        jmp     printer_call
cmd_init:
        mov     ah, 01h
        mov     si, s_init
printer_call:
        xor     dx, dx
        int     17h
        push    ax
        call    puts
        pop     ax
        mov     al, ah
        call    put_hex2
        call    newline
        jmp     main_loop

cmd_mode:
        mov     ax, 0003h
        int     10h
        mov     ax, 1112h
        xor     bl, bl
        int     10h
        call    draw_head
        jmp     main_loop

cmd_read:
        call    read_ticks
        mov     [tick0], ax
        mov     ah, 00h
        int     16h
        mov     [key], ax
        call    read_ticks
        sub     ax, [tick0]
        mov     [ticks], ax
        mov     si, s_read
        call    puts
        mov     ax, [key]
        call    put_hex4
        cmp     word [ticks], 18
        jb      .done
        mov     si, s_after
        call    puts
.done:
        call    newline
        jmp     main_loop

cmd_enhanced:
.poll:
        mov     ah, 11h
        int     16h
        jz      .poll
        mov     ah, 10h
        int     16h
        push    ax
        mov     si, s_enhanced
        call    puts
        pop     ax
        call    put_hex4
        call    newline
        jmp     main_loop

cmd_drive:
        mov     ah, 19h                 ; current drive
        int     21h
        add     al, 'A'
        mov     [s_drive_letter], al
        mov     si, s_drive
        call    puts
        push    ds
        mov     ah, 1Bh                 ; allocation information: DS:BX media byte
        int     21h
        mov     al, [bx]
        pop     ds
        call    put_hex2
        mov     si, s_free
        call    puts
        mov     ah, 36h                 ; free space: AX sectors a cluster,
        xor     dl, dl                  ; BX free clusters, CX bytes a sector
        int     21h
        movzx   eax, ax
        movzx   ebx, bx
        movzx   ecx, cx
        imul    eax, ebx
        imul    eax, ecx
        shr     eax, 10
        call    put_decimal32
        mov     al, 'K'
        call    putc
        call    newline
        jmp     main_loop

cmd_ems:
        mov     ax, 3D00h
        mov     dx, s_emm
        int     21h
        mov     si, s_ems_no
        jc      .told
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
        mov     si, s_ems_yes
.told:
        call    puts
        call    newline
        jmp     main_loop

; Waits for a key the way the viewer does (idle call, status call) and
; reads it: AX = key; polls = empty status answers; ticks = ticks taken.
wait_key_polled:
        mov     word [polls], 0
        call    read_ticks
        mov     [tick0], ax
.poll:
        int     28h
        mov     ah, 01h
        int     16h
        jnz     .ready
        inc     word [polls]
        jmp     .poll
.ready:
        call    read_ticks
        sub     ax, [tick0]
        mov     [ticks], ax
        mov     ah, 00h
        int     16h
        ret

read_ticks:
        push    es
        mov     ax, 40h
        mov     es, ax
        mov     ax, [es:6Ch]
        pop     es
        ret

; The exit code from the command line, in decimal.
parse_code:
        mov     si, 81h
        xor     bx, bx
.next:
        lodsb
        cmp     al, ' '
        je      .next
        sub     al, '0'
        cmp     al, 9
        ja      .done
        imul    bx, bx, 10
        movzx   ax, al
        add     bx, ax
        jmp     .next
.done:
        mov     [exit_code], bl
        ret

; Row 1: a bar with the video mode, rows and columns; row 2: CP437 art.
draw_head:
        mov     ah, 0Fh
        int     10h
        mov     [mode], al
        mov     [cols], ah
        push    es
        mov     ax, 40h
        mov     es, ax
        mov     al, [es:84h]
        pop     es
        inc     al
        cmp     al, 25
        jae     .rows
        mov     al, 25
.rows:
        mov     [rows], al
        mov     ah, 02h                 ; cursor home
        xor     bh, bh
        xor     dx, dx
        int     10h
        mov     bl, 1Fh                 ; bar: bright white on blue,
        cmp     byte [mode], 7
        jne     .bar
        mov     bl, 70h                 ; or reverse on the mono screen
.bar:
        mov     ax, 0920h
        xor     bh, bh
        movzx   cx, byte [cols]
        int     10h
        mov     si, s_head
        call    puts
        mov     al, [mode]
        call    put_hex2
        mov     si, s_rows
        call    puts
        movzx   ax, byte [rows]
        call    put_decimal
        mov     si, s_cols
        call    puts
        movzx   ax, byte [cols]
        call    put_decimal
        mov     ah, 02h
        xor     bh, bh
        mov     dx, 0100h
        int     10h
        mov     si, s_art
        call    puts
        call    newline
        ret

; Teletype output through the BIOS.
puts:
        lodsb
        or      al, al
        jz      .done
        call    putc
        jmp     puts
.done:
        ret

putc:
        mov     ah, 0Eh
        xor     bx, bx
        int     10h
        ret

newline:
        mov     al, 13
        call    putc
        mov     al, 10
        jmp     putc

put_hex4:
        push    ax
        mov     al, ah
        call    put_hex2
        pop     ax
put_hex2:
        push    ax
        shr     al, 4
        call    put_nibble
        pop     ax
put_nibble:
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     putc
        add     al, 7
        jmp     putc

put_decimal:
        movzx   eax, ax
put_decimal32:
        mov     ebx, 10
        xor     cx, cx
.divide:
        xor     edx, edx
        div     ebx
        push    dx
        inc     cx
        or      eax, eax
        jnz     .divide
.digit:
        pop     ax
        add     al, '0'
        push    cx
        call    putc
        pop     cx
        loop    .digit
        ret

s_head          db ' RIGTEST mode=', 0
s_rows          db ' rows=', 0
s_cols          db ' cols=', 0
s_art           db 0C9h, 0CDh, 0CDh, 0BBh, ' ', 0B0h, 0B1h, 0B2h, 0DBh, ' ', 0E1h, 0
s_key           db 'key ', 0
s_waited_long   db ' waited>=18', 0
s_waited_short  db ' waited<18', 0
s_print         db 'print 256 status=', 0
s_print_long    db 'print 5120 status=', 0
s_errors        db ' errors=', 0
s_status        db 'status ', 0
s_init          db 'init ', 0
s_read          db 'read ', 0
s_after         db ' after>=18', 0
s_enhanced      db 'enhanced ', 0
s_drive         db 'drive '
s_drive_letter  db '? media ', 0
s_free          db ' free ', 0
s_emm           db 'EMMXXXX0', 0
s_ems_yes       db 'ems yes', 0
s_ems_no        db 'ems no', 0

exit_code       db 0
mode            db 0
cols            db 0
rows            db 0
status          db 0
key             dw 0
polls           dw 0
ticks           dw 0
tick0           dw 0
errors          dw 0
rounds          dw 0
