/* JUCE's JPEG reader includes jpeglib.h inside a namespace of its own and then names
   that namespace's boolean. With MinGW, <windows.h> has already declared boolean in
   the global namespace, so jconfig.h skips its own declaration; give the namespace
   the same type. Found before the library's own header through the include path. */
#ifdef __RPCNDR_H__
typedef ::boolean boolean;
#endif

#include_next <jpeglib.h>
