/*
 * The version of kxcpu: one number for the plug-in, libkxplatform, the
 * reference code generator library, the kxcpu program and these headers.
 * What a change of each part promises is in docs/compatibility.md.
 *
 * A host compiled against these headers knows the version it was written
 * for (the macros); kx_platform_version() (kxplatform.h) tells the version of
 * the libkxplatform it runs with. The plug-in and a code generator library
 * export nothing but their fixed interfaces, so their version is carried in
 * the file instead: an ELF note (KXCPU_LIBRARY_VERSION_NOTE below) or, in a
 * Windows DLL, the VERSIONINFO resource. `kxcpu --version` and `kxcpu info`
 * read it from the files they load.
 */
#ifndef KXCPU_VERSION_H
#define KXCPU_VERSION_H

/* The build reads these three lines: keep each a plain number. */
#define KXCPU_VERSION_MAJOR 0
#define KXCPU_VERSION_MINOR 2
#define KXCPU_VERSION_PATCH 0

#define KXCPU_VERSION_TEXT_(x) #x
#define KXCPU_VERSION_JOIN_(major, minor, patch) \
    KXCPU_VERSION_TEXT_(major) "." KXCPU_VERSION_TEXT_(minor) "." KXCPU_VERSION_TEXT_(patch)
/* "0.2.0" */
#define KXCPU_VERSION KXCPU_VERSION_JOIN_(KXCPU_VERSION_MAJOR, KXCPU_VERSION_MINOR, KXCPU_VERSION_PATCH)
/* MAJOR * 10000 + MINOR * 100 + PATCH, for #if */
#define KXCPU_VERSION_NUMBER (KXCPU_VERSION_MAJOR * 10000 + KXCPU_VERSION_MINOR * 100 + KXCPU_VERSION_PATCH)

/*
 * KXCPU_LIBRARY_VERSION_NOTE("1.4.2"); at file scope in one source file of a
 * library puts the library's version into the file as an ELF note (owner
 * "kxcpu", type 1, the text with its NUL), which kxcpu reads without loading
 * the library. Where the file is not ELF it declares nothing; a Windows DLL
 * carries a VERSIONINFO resource instead (docs/writing-a-generator.md).
 */
#define KXCPU_VERSION_NOTE_TYPE 1
#if defined(__ELF__) && defined(__GNUC__)
#define KXCPU_LIBRARY_VERSION_NOTE(version)                                             \
    __attribute__((section(".note.kxcpu.version"), aligned(4), used))                  \
    static const struct {                                                               \
        unsigned int owner_bytes, text_bytes, type;                                     \
        char owner[8];                                                                  \
        char text[(sizeof(version) + 3) / 4 * 4];                                       \
    } kxcpu_library_version_note = {6, sizeof(version), KXCPU_VERSION_NOTE_TYPE, "kxcpu", version}
#else
#define KXCPU_LIBRARY_VERSION_NOTE(version) extern const int kxcpu_library_version_note_elsewhere
#endif

#endif /* KXCPU_VERSION_H */
