// A library whose string table is over 2 MiB, as large as the biggest of
// the project's own sanitizer builds: 4096 exported names of some 520
// characters each.
#define NAME(n) ShapeLongName_abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN##n
#define F(n) extern "C" __attribute__((visibility("default"))) int NAME(n)() { return 1; }
#define R4(p) F(p##0) F(p##1) F(p##2) F(p##3)
#define R16(p) R4(p##0) R4(p##1) R4(p##2) R4(p##3)
#define R64(p) R16(p##0) R16(p##1) R16(p##2) R16(p##3)
#define R256(p) R64(p##0) R64(p##1) R64(p##2) R64(p##3)
#define R1024(p) R256(p##0) R256(p##1) R256(p##2) R256(p##3)
R1024(_0)
R1024(_1)
R1024(_2)
R1024(_3)
