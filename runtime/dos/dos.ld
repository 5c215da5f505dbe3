/* Memory image of a DOS executable, small model with far data:
 *
 *   MZ header | code segment (CS) | far data        | data segment (DS = SS = ES)
 *   32 bytes    start-up first      paragraph         .rodata .data | .bss
 *                                   aligned           stack 6,000 | heap
 *
 * Every section but the header starts at address 0 of its own segment. DOS
 * relocates the header's CS and SS (both relative to the load segment); the
 * start-up sets DS and ES from SS. The far data lies at the code segment
 * plus __fardata_para paragraphs. There are no relocation entries, and the
 * minimum and maximum allocation are equal, so the program's DOS block is
 * its image plus bss, stack and heap, and the memory above stays free.
 * HEAP_SIZE comes from the build (VEXLO_HEAP_SIZE), which gives the host
 * the same heap.
 */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

STACK_SIZE = 6000;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__file_bytes % 512)              /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)      /* pages of 512 bytes */
    SHORT(0)                               /* relocation entries */
    SHORT(2)                               /* header paragraphs */
    SHORT(__extra_paras)                   /* minimum allocation */
    SHORT(__extra_paras)                   /* maximum allocation */
    SHORT(__data_para)                     /* SS, relative */
    SHORT(__stack_top)                     /* SP */
    SHORT(0)                               /* checksum */
    SHORT(_start)                          /* IP */
    SHORT(0)                               /* CS, relative */
    SHORT(0x1C)                            /* relocation table offset */
    SHORT(0)                               /* overlay number */
    . = 32;
  }

  .text 0 : AT(32)
  {
    *(.text.start)
    *(.text.resident .text.resident.*)
    . = ALIGN(16);
    SwapStart = .;              /* the swapped image begins here */
    *(.text.swapstart)
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_size = SIZEOF(.text);
  __code_paras = __code_size / 16;

  .fardata 0 : AT(32 + __code_paras * 16)
  {
    KEEP(*(.fardata))          /* referenced only through __fardata_para */
    . = ALIGN(16);
  }
  __fardata_size = SIZEOF(.fardata);
  __fardata_para = __code_paras;
  __data_para = __code_paras + __fardata_size / 16;

  .data 0 : AT(32 + __data_para * 16)
  {
    *(.rodata .rodata.*)
    *(.data .data.*)
    __ctors_start = .;
    *(.init_array .init_array.* .ctors .ctors.*)
    __ctors_end = .;
    . = ALIGN(16);
  }
  __data_size = SIZEOF(.data);

  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __stack_bottom = __bss_end;
  __stack_top = __stack_bottom + STACK_SIZE;
  __heap_start = __stack_top;
  __heap_end = __heap_start + HEAP_SIZE;
  __dgroup_size = __heap_end;

  __file_bytes = 32 + __data_para * 16 + __data_size;
  __extra_paras = (__dgroup_size - __data_size + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }

  ASSERT(__code_size <= 0x10000, "code segment over 64 KB")
  ASSERT(__ctors_end == __ctors_start, "static constructors are not run: use constant initialisers")
  ASSERT(__dgroup_size <= 0x10000, "data segment over 64 KB")
}
