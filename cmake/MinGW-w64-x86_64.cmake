# Cross-builds the Windows x64 deliverables with Debian's MinGW-w64 (posix threads,
# for std::thread and friends) and a fully static runtime, so the programs need no
# MinGW DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(SKERROW_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${SKERROW_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKERROW_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${SKERROW_MINGW_PREFIX}-windres)
set(CMAKE_AR           ${SKERROW_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       ${SKERROW_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# SKERROW_WINDOWS_PREFIX holds the cross-built static libraries; search it and the
# MinGW sysroot only, never the build machine's own libraries and headers.
set(CMAKE_FIND_ROOT_PATH /usr/${SKERROW_MINGW_PREFIX} ${SKERROW_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKERROW_WINDOWS_PREFIX)

set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
