/*
 * Calling conventions and symbol export of the kxcpu binary interfaces.
 *
 * KX_CDECL     the C calling convention of every exported function: the
 *              plug-in's exports, the platform functions and a code
 *              generator library's entry points. Only 32-bit Windows has a
 *              choice to make (__cdecl); elsewhere it is empty.
 * KX_SLOTCALL  the convention of an operation table slot: that of a virtual
 *              member function of the platform's C++ compiler, so that a
 *              host that declares the CPU classes in C++ calls the slots
 *              correctly. On 32-bit Windows it is __thiscall (the object in
 *              ECX, the other arguments on the stack, popped by the callee);
 *              elsewhere a slot is a plain function that takes the object
 *              first. gcc and clang accept it on plain functions and function
 *              pointers too; gcc -Wpedantic says so (-Wattributes), which
 *              KX_SLOTCALL_DECLARATIONS_BEGIN/END silence around a block of
 *              such declarations.
 * KX_EXPORT    marks a definition as exported from its shared library; a
 *              code generator library marks its entry points with it.
 */
#ifndef KXABI_H
#define KXABI_H

#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define KX_CDECL __cdecl
#define KX_SLOTCALL __thiscall
#else
#define KX_CDECL
#define KX_SLOTCALL
#endif

#if defined(_WIN32) && defined(__i386__) && defined(__GNUC__) && !defined(__clang__)
#define KX_SLOTCALL_DECLARATIONS_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wattributes\"")
#define KX_SLOTCALL_DECLARATIONS_END _Pragma("GCC diagnostic pop")
#else
#define KX_SLOTCALL_DECLARATIONS_BEGIN
#define KX_SLOTCALL_DECLARATIONS_END
#endif

#if defined(_WIN32)
#define KX_EXPORT __declspec(dllexport)
#else
#define KX_EXPORT __attribute__((visibility("default")))
#endif

#endif /* KXABI_H */
