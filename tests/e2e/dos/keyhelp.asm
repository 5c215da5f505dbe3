; KEYHELP.COM: the resident helper of the end-to-end rig.
;
;   KEYHELP R:\KEYS.BIN   installs itself (TSR) with the key script
;   KEYHELP /FLUSH        asks the installed copy to finish the run
;
; Installed, it serves the script's keys through INT 16h (functions 00h,
; 01h, 10h and 11h; every other function goes to the BIOS), waits a number
; of timer ticks where the script says so, writes the text screen to
; R:\SCRn.DMP at the script's dump points, and answers INT 17h for LPT1 as
; a ready (or, as the script says, not ready) printer whose bytes are kept
; and appended to R:\PRINTED.CAP.
;
; The dumps and the capture are written with DOS file calls from inside the
; INT 16h and INT 17h handlers. That is sound because the programs under
; test call INT 16h and INT 17h directly, never from within DOS; the
; printer capture is held back while DOS reports itself busy (InDOS) and
; written at the next chance.
;
; Script file (written by the host runner, little-endian):
;   0  "KHS1"
;   4  word: number of main steps
;   6  word: number of final keys
;   8  the main steps, then the final keys, 4 bytes each:
;      byte op, byte 0, word argument
; Ops: 1 key (argument AX as functions 00h/01h give it),
;      2 grey key (the same, but functions 10h/11h give AL = E0h),
;      3 wait (argument: timer ticks), 4 dump, 5 printer status (low byte).
; Printer steps before the first other step take effect at installation.
;
; When the main steps are used up the final keys are served round and
; round (at most FINAL_LIMIT of them); without final keys, or past that
; limit, the script is exhausted: the helper writes R:\EXHAUST.TXT and
; R:\EXHAUST.DMP and ends the running program with exit code 240, so that
; a run never hangs on a key that will not come.
;
; KEYHELP /FLUSH writes what is left of the capture, the screen as the
; program left it (R:\END.DMP) and R:\STATE.TXT:
;   used=U steps=S final=F dumps=D lost=L exhausted=E
; (main steps used and in all, final keys served, dumps written, printer
; bytes lost, whether the script ran out).
;
; Dump file: a 16-byte header, then rows x columns cells (character,
; attribute) from the screen page:
;   0 "VXDM"  4 version 1  5 video mode  6 columns  7 rows
;   8 cursor row  9 cursor column (from 0)  10 cursor start  11 cursor end
;   12 page  13 blink: 0 bit 7 blinks, 1 bright backgrounds, FFh unknown
;   14 word: screen segment

        cpu     386
        org     100h

OP_KEY          equ 1
OP_GREY         equ 2
OP_WAIT         equ 3
OP_DUMP         equ 4
OP_PRINTER      equ 5

PRN_SIZE        equ 4096        ; capture buffer
STACK_SIZE      equ 1024        ; private stack for the handlers
SCRIPT_MAX      equ 16384       ; largest script file
FINAL_LIMIT     equ 256         ; final keys served before giving up
EXHAUST_CODE    equ 240         ; exit code of a program whose keys ran out
FINISH_CALL     equ 0E5E5h      ; private INT 16h function of /FLUSH
FINISH_ANSWER   equ 4B48h       ; "KH": the resident copy answered

start:  jmp     install

; ---------------------------------------------------------------- state
old16           dd 0
old17           dd 0
old1c           dd 0
indos           dd 0            ; DOS's InDOS flag
main_count      dw 0
final_count     dw 0
pos             dw 0            ; next main step
final_pos       dw 0            ; next final key
final_served    dw 0
wait_left       dw 0            ; ticks of the running wait, counted down by INT 1Ch
wait_on         db 0            ; a wait step is running
prn_status      db 90h          ; answered by INT 17h for LPT1
prn_len         dw 0            ; bytes held in prn_buf
prn_lost        dw 0
dump_no         dw 0
exhausted       db 0
busy            db 0            ; a handler runs on the private stack
func            db 0            ; INT 16h function being served
no_key          db 0            ; result of a status call: 1 = no key
save_ss         dw 0
save_sp         dw 0

name_cap        db 'R:\PRINTED.CAP', 0
name_state      db 'R:\STATE.TXT', 0
name_exh        db 'R:\EXHAUST.TXT', 0
name_exhdmp     db 'R:\EXHAUST.DMP', 0
name_end        db 'R:\END.DMP', 0
name_scr        db 'R:\SCR'
name_num        db '00000.DMP', 0

s_used          db 'used=', 0
s_steps         db ' steps=', 0
s_final         db ' final=', 0
s_dumps         db ' dumps=', 0
s_lost          db ' lost=', 0
s_exh           db ' exhausted=', 0

header:         db 'VXDM', 1
h_mode          db 0
h_cols          db 0
h_rows          db 0
h_currow        db 0
h_curcol        db 0
h_curstart      db 0
h_curend        db 0
h_page          db 0
h_blink         db 0
h_seg           dw 0
HEADER_SIZE     equ $ - header

line_buf        times 96 db 0

; Switch to the private stack (interrupts are off across the switch).
%macro  PRIVATE_STACK 0
        cli
        mov     [cs:save_ss], ss
        mov     [cs:save_sp], sp
        push    cs
        pop     ss
        mov     sp, stack_top
        mov     byte [cs:busy], 1
        sti
%endmacro

%macro  CALLER_STACK 0
        mov     byte [cs:busy], 0
        cli
        mov     ss, [cs:save_ss]
        mov     sp, [cs:save_sp]
        sti
%endmacro

; ---------------------------------------------------------------- INT 16h
int16:
        cmp     ah, 00h
        je      .serve
        cmp     ah, 01h
        je      .serve
        cmp     ah, 10h
        je      .serve
        cmp     ah, 11h
        je      .serve
        cmp     ax, FINISH_CALL
        je      .finish
.chain:
        jmp     far [cs:old16]

.serve:
        cmp     byte [cs:busy], 0
        jne     .chain
        PRIVATE_STACK
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    bp
        push    ds
        push    es
        push    cs
        pop     ds
        cld
        mov     [func], ah
        call    serve_key
        pop     es
        pop     ds
        pop     bp
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        CALLER_STACK
        test    byte [cs:func], 01h
        jnz     .status
        iret
.status:
        cmp     byte [cs:no_key], 1     ; ZF set: no key waits
        retf    2

.finish:
        cmp     byte [cs:busy], 0
        jne     .chain
        PRIVATE_STACK
        pusha
        push    ds
        push    es
        push    cs
        pop     ds
        cld
        call    flush_printer
        mov     dx, name_end
        call    dump_screen
        mov     dx, name_state
        call    write_state
        pop     es
        pop     ds
        popa
        CALLER_STACK
        mov     ax, FINISH_ANSWER
        iret

; Serves one call of functions 00h, 01h, 10h or 11h: AX = key, no_key.
serve_key:
        call    flush_printer
.again:
        call    next_key
        jc      .none
        test    byte [func], 10h
        jz      .plain
        cmp     cl, OP_GREY
        jne     .plain
        mov     al, 0E0h
.plain:
        mov     byte [no_key], 0
        test    byte [func], 01h
        jnz     .done
        call    consume_key
.done:
        ret
.none:
        test    byte [func], 01h
        jz      .block
        mov     byte [no_key], 1
        xor     ax, ax
        ret
.block:                                 ; a key read waits for the wait to end
        sti
        hlt
        jmp     .again

; Runs the script up to the next key: dumps, printer steps and waits.
; Out: CF clear, AX = key, CL = its op; or CF set while a wait runs.
next_key:
        mov     si, [pos]
        cmp     si, [main_count]
        jae     .final
        shl     si, 2
        add     si, steps
        mov     cl, [si]
        mov     ax, [si+2]
        cmp     cl, OP_KEY
        je      .key
        cmp     cl, OP_GREY
        je      .key
        cmp     cl, OP_WAIT
        je      .wait
        cmp     cl, OP_DUMP
        je      .dump
        mov     [prn_status], al        ; OP_PRINTER
.step:
        inc     word [pos]
        jmp     next_key
.dump:
        push    cs
        pop     es
        inc     word [dump_no]
        mov     ax, [dump_no]
        mov     di, name_num
        call    put_decimal
        mov     si, name_dmp_tail
.copy:
        lodsb
        stosb
        or      al, al
        jnz     .copy
        mov     dx, name_scr
        call    dump_screen
        jmp     .step
.wait:
        cmp     byte [wait_on], 0
        jne     .waiting
        mov     [wait_left], ax
        mov     byte [wait_on], 1
.waiting:
        cmp     word [wait_left], 0
        jne     .not_yet
        mov     byte [wait_on], 0
        jmp     .step
.not_yet:
        stc
        ret
.key:
        clc
        ret
.final:
        cmp     word [final_count], 0
        je      exhaust
        cmp     word [final_served], FINAL_LIMIT
        jae     exhaust
        mov     si, [final_pos]
        add     si, [main_count]
        shl     si, 2
        add     si, steps
        mov     cl, [si]
        mov     ax, [si+2]
        clc
        ret

name_dmp_tail   db '.DMP', 0

consume_key:
        mov     si, [pos]
        cmp     si, [main_count]
        jae     .final
        inc     word [pos]
        ret
.final:
        inc     word [final_served]
        inc     word [final_pos]
        mov     si, [final_pos]
        cmp     si, [final_count]
        jb      .done
        mov     word [final_pos], 0
.done:
        ret

; The script ran out: leave the evidence and end the running program.
exhaust:
        cmp     byte [exhausted], 0
        jne     .quit
        mov     byte [exhausted], 1
        call    flush_printer
        mov     dx, name_exhdmp
        call    dump_screen
        mov     dx, name_exh
        call    write_state
.quit:
        mov     byte [busy], 0
        mov     ax, 4C00h + EXHAUST_CODE
        int     21h

; ---------------------------------------------------------------- INT 17h
int17:
        cmp     dx, 0
        jne     .chain
        cmp     ah, 00h
        je      .print
        cmp     ah, 01h
        je      .status
        cmp     ah, 02h
        je      .status
.chain:
        jmp     far [cs:old17]
.status:
        mov     ah, [cs:prn_status]
        iret
.print:
        mov     ah, [cs:prn_status]
        and     ah, 0B8h
        cmp     ah, 90h
        jne     .not_ready
        push    bx
        mov     bx, [cs:prn_len]
        cmp     bx, PRN_SIZE
        jb      .store
        cmp     byte [cs:busy], 0
        jne     .lose
        PRIVATE_STACK
        pusha
        push    ds
        push    es
        push    cs
        pop     ds
        call    flush_printer
        pop     es
        pop     ds
        popa
        CALLER_STACK
        mov     bx, [cs:prn_len]
        cmp     bx, PRN_SIZE
        jb      .store
.lose:
        inc     word [cs:prn_lost]
        jmp     .printed
.store:
        mov     [cs:prn_buf+bx], al
        inc     word [cs:prn_len]
.printed:
        pop     bx
        mov     ah, [cs:prn_status]
        iret
.not_ready:
        mov     ah, [cs:prn_status]
        or      ah, 01h                 ; time-out
        iret

; ---------------------------------------------------------------- INT 1Ch
int1c:
        cmp     word [cs:wait_left], 0
        je      .chain
        dec     word [cs:wait_left]
.chain:
        jmp     far [cs:old1c]

; ---------------------------------------------------------------- files
; Appends the held printer bytes to R:\PRINTED.CAP, unless DOS is busy.
flush_printer:
        cmp     word [prn_len], 0
        je      .done
        les     bx, [indos]
        cmp     byte [es:bx], 0
        jne     .done
        mov     ax, 3D01h
        mov     dx, name_cap
        int     21h
        jnc     .open
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      .failed
.open:
        mov     bx, ax
        mov     ax, 4202h
        xor     cx, cx
        xor     dx, dx
        int     21h
        mov     ah, 40h
        mov     cx, [prn_len]
        mov     dx, prn_buf
        int     21h
        jc      .short
        sub     cx, ax
.short:
        add     [prn_lost], cx          ; what was not written is lost
        mov     ah, 3Eh
        int     21h
        mov     word [prn_len], 0
.done:
        ret
.failed:
        mov     ax, [prn_len]
        add     [prn_lost], ax
        mov     word [prn_len], 0
        ret

; Writes the text screen to the file named at DS:DX.
dump_screen:
        push    dx
        mov     ah, 0Fh
        int     10h
        mov     [h_mode], al
        mov     [h_cols], ah
        mov     [h_page], bh
        mov     ah, 03h
        int     10h
        mov     [h_currow], dh
        mov     [h_curcol], dl
        mov     [h_curstart], ch
        mov     [h_curend], cl
        mov     ax, 40h
        mov     es, ax
        mov     al, [es:84h]            ; rows - 1, kept by EGA/VGA BIOSes
        inc     al
        cmp     al, 25
        jb      .rows25
        cmp     al, 60
        jbe     .rows
.rows25:
        mov     al, 25
.rows:
        mov     [h_rows], al
        mov     word [h_seg], 0B800h
        cmp     byte [h_mode], 7
        jne     .seg
        mov     word [h_seg], 0B000h
.seg:
        call    read_blink
        mov     [h_blink], al
        pop     dx
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      .done
        mov     bx, ax
        mov     ah, 40h
        mov     cx, HEADER_SIZE
        mov     dx, header
        int     21h
        mov     al, [h_rows]
        mul     byte [h_cols]
        shl     ax, 1
        mov     cx, ax
        mov     ax, 40h
        mov     es, ax
        mov     dx, [es:4Eh]            ; page offset
        push    ds
        mov     ds, [h_seg]
        mov     ah, 40h
        int     21h
        pop     ds
        mov     ah, 3Eh
        int     21h
.done:
        ret

; AL := 1 when attribute bit 7 selects bright backgrounds, 0 when it
; blinks, FFh when the adapter cannot tell (only the VGA attribute
; controller can be read back).
read_blink:
        mov     ax, 1A00h
        int     10h
        cmp     al, 1Ah
        jne     .unknown
        cmp     bl, 07h
        je      .vga
        cmp     bl, 08h
        jne     .unknown
.vga:
        mov     dx, 3DAh
        cmp     byte [h_mode], 7
        jne     .colour
        mov     dx, 3BAh
.colour:
        cli
        in      al, dx                  ; address flip-flop to index
        push    dx
        mov     dx, 3C0h
        mov     al, 30h                 ; mode control, display kept on
        out     dx, al
        inc     dx
        in      al, dx
        pop     dx
        push    ax
        in      al, dx
        mov     dx, 3C0h
        mov     al, 20h
        out     dx, al
        sti
        pop     ax
        test    al, 08h
        mov     al, 0
        jnz     .done
        mov     al, 1
.done:
        ret
.unknown:
        mov     al, 0FFh
        ret

; Writes the state line to the file named at DS:DX.
write_state:
        push    dx
        push    cs
        pop     es
        mov     di, line_buf
        mov     si, s_used
        mov     ax, [pos]
        call    put_field
        mov     si, s_steps
        mov     ax, [main_count]
        call    put_field
        mov     si, s_final
        mov     ax, [final_served]
        call    put_field
        mov     si, s_dumps
        mov     ax, [dump_no]
        call    put_field
        mov     si, s_lost
        mov     ax, [prn_lost]
        call    put_field
        mov     si, s_exh
        movzx   ax, byte [exhausted]
        call    put_field
        mov     ax, 0A0Dh
        stosw
        pop     dx
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      .done
        mov     bx, ax
        mov     cx, di
        sub     cx, line_buf
        mov     dx, line_buf
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.done:
        ret

; Copies the string at SI to ES:DI, then AX in decimal.
put_field:
        push    ax
.copy:
        lodsb
        or      al, al
        jz      .number
        stosb
        jmp     .copy
.number:
        pop     ax

; Writes AX in decimal at ES:DI and advances DI.
put_decimal:
        push    bx
        push    cx
        push    dx
        mov     bx, 10
        xor     cx, cx
.divide:
        xor     dx, dx
        div     bx
        push    dx
        inc     cx
        or      ax, ax
        jnz     .divide
.digit:
        pop     ax
        add     al, '0'
        stosb
        loop    .digit
        pop     dx
        pop     cx
        pop     bx
        ret

resident_end:

; ---------------------------------------------------------------- areas
; Buffers beyond the resident code; they overlay the installer, which is
; done with before they are used.
prn_buf         equ resident_end
stack_top       equ prn_buf + PRN_SIZE + STACK_SIZE
script          equ stack_top           ; the script file as read
steps           equ script + 8          ; its steps

; ---------------------------------------------------------------- install
install:
        cld
        mov     si, 81h
.blank:
        lodsb
        cmp     al, ' '
        je      .blank
        cmp     al, 9
        je      .blank
        cmp     al, '/'
        je      finish_run
        cmp     al, 0Dh
        je      usage
        lea     dx, [si-1]
.name:
        lodsb
        cmp     al, ' '
        ja      .name
        mov     byte [si-1], 0

        mov     ax, 3D00h
        int     21h
        jc      err_open
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, SCRIPT_MAX
        mov     dx, script
        int     21h
        jc      err_script
        mov     [script_len], ax
        mov     ah, 3Eh
        int     21h

        mov     ax, [script_len]
        cmp     ax, 8
        jb      err_script
        cmp     ax, SCRIPT_MAX          ; a file that fills the area is cut
        jae     err_script
        cmp     word [script], 'KH'
        jne     err_script
        cmp     word [script+2], 'S1'
        jne     err_script
        mov     ax, [script+4]
        mov     [main_count], ax
        add     ax, [script+6]
        mov     bx, [script+6]
        mov     [final_count], bx
        shl     ax, 2
        add     ax, 8
        cmp     ax, [script_len]
        jne     err_script

.leading:                               ; printer steps before anything else
        mov     si, [pos]
        cmp     si, [main_count]
        jae     .capture
        shl     si, 2
        add     si, steps
        cmp     byte [si], OP_PRINTER
        jne     .capture
        mov     al, [si+2]
        mov     [prn_status], al
        inc     word [pos]
        jmp     .leading

.capture:                               ; an empty capture file to begin with
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, name_cap
        int     21h
        jc      err_capture
        mov     bx, ax
        mov     ah, 3Eh
        int     21h

        mov     ah, 34h
        int     21h
        mov     [indos], bx
        mov     [indos+2], es

        mov     ax, 3516h
        int     21h
        mov     [old16], bx
        mov     [old16+2], es
        mov     ax, 3517h
        int     21h
        mov     [old17], bx
        mov     [old17+2], es
        mov     ax, 351Ch
        int     21h
        mov     [old1c], bx
        mov     [old1c+2], es
        mov     ax, 2516h
        mov     dx, int16
        int     21h
        mov     ax, 2517h
        mov     dx, int17
        int     21h
        mov     ax, 251Ch
        mov     dx, int1c
        int     21h

        mov     es, [2Ch]               ; the environment is not needed
        mov     ah, 49h
        int     21h
        mov     word [2Ch], 0

        mov     dx, [script_len]
        add     dx, script + 15
        shr     dx, 4
        mov     ax, 3100h
        int     21h

; KEYHELP /FLUSH: the installed copy finishes the run.
finish_run:
        mov     ax, FINISH_CALL
        int     16h
        cmp     ax, FINISH_ANSWER
        jne     err_absent
        mov     ax, 4C00h
        int     21h

usage:
        mov     dx, msg_usage
        jmp     fail
err_open:
        mov     dx, msg_open
        jmp     fail
err_script:
        mov     dx, msg_script
        jmp     fail
err_capture:
        mov     dx, msg_capture
        jmp     fail
err_absent:
        mov     dx, msg_absent
fail:
        push    cs
        pop     ds
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

script_len      dw 0
msg_usage       db 'usage: KEYHELP script | KEYHELP /FLUSH', 13, 10, '$'
msg_open        db 'KEYHELP: cannot open the key script', 13, 10, '$'
msg_script      db 'KEYHELP: the key script is damaged', 13, 10, '$'
msg_capture     db 'KEYHELP: cannot create R:\PRINTED.CAP', 13, 10, '$'
msg_absent      db 'KEYHELP: not installed', 13, 10, '$'
