# Cross-building the Windows programs on Debian with mingw-w64: 64-bit x86, the posix thread
# model (std::thread and std::mutex over winpthread), and libstdc++, libgcc and winpthread linked
# in statically, so that the programs run on a bare Windows 10 or 11 without any DLL of ours.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ACDIR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ACDIR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ACDIR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ACDIR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ACDIR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes winpthread as an archive too; the programs need only system DLLs then.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests run the programs under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
